; DELOVAN V1.3 written by the Karvelo developers 29 Apr 1992
; REVERSE ASSEMBLY OF GAME.C64

	ORG	$c000

	LDA	#$0	; c000 : a9, 0
LAB0	STA	$d020	; c002 : 8d, 20, d0
	BNE	LAB0	; c005 : d0, fb
	RTS		; c007 : 60
	ASL	A	; c008 : a
	DB	$ff	; c009 : ff
	LDA	($fb),Y	; c00a : b1, fb
