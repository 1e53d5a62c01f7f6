; In core-dump mode every byte lands at its load address; the file
; ends at the highest address written
	NOP
	NOP
	NOP
	ORG	$0300
HERE	JMP	HERE
	ORG	$0280
	RTS
	ORG	$0240,$C000
	JMP	*
