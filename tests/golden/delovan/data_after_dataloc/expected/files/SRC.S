; DELOVAN V1.3 written by the Karvelo developers 29 Apr 1992
; REVERSE ASSEMBLY OF GAME.BIN

	ORG	$1000

	LDA	LAB0
	JSR	LAB1
	DB	$ea
LAB1	DB	$4c
LAB0	DB	$0
	DB	$10
