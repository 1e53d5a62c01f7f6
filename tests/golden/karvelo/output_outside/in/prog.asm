; Code running past $FFFF is dropped and reported once
	ORG	$FFFE
	NOP
	NOP
	NOP
	NOP
	ORG	$0200
	RTS
