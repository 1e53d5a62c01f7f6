; Every instruction error keeps the statement's size where it has one
	LDA	#256
	LDA	A
	LDA	($1234),Y
	JMP	($10,X)
	STX	$1234,Y
	BNE	*+130
	RTS	5
	LDA	#
	BNE
	FOO	1
	NOP
