; DELOVAN V1.3 written by the Karvelo developers 29 Apr 1992
; REVERSE ASSEMBLY OF GAME.C64

	ORG	$6000

	LDA	#$0
LAB0	STA	$d020
	BNE	LAB0
	RTS
