; Addressing modes, the zero-page rule and LONG
ZP	EQU	$FB
START	LDA	#$10
	LDA	$10
	LDA	$0010		; the value decides: zero page
	LDA	$1234
	LDA	-1
	LDA	#-1
	lda	(ZP),y
	LDA	(ZP,X)
	LDA	($10),X
	LDA	$10,X
	LDA	$10,Y		; no zero-page form: absolute
	LDX	$10,Y
	LDX	$1234,Y
	STX	$10,Y
	STY	$10,X
	ASL
	ASL	A
	ROR	$10
	JMP	($1234)
	JMP	($10)
	JSR	START
	LONG
	LDA	$10
	LDA	$10
	BNE	*
	BEQ	START
	RTS
