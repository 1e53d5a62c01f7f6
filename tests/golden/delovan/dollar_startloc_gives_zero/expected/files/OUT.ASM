; DELOVAN V1.3 written by the Karvelo developers 29 Apr 1992
; REVERSE ASSEMBLY OF GAME.C64

	ORG	$0

	LDA	#$0
	DB	$8d
	DB	$20
	DB	$d0
