; In plain mode ORG moves the location counter, not the output
	NOP
	NOP
	NOP
	ORG	$1000
HERE	JMP	HERE
	ORG	$0800
	RTS
