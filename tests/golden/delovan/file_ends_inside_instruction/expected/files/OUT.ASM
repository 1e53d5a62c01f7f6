; DELOVAN V1.3 written by the Karvelo developers 29 Apr 1992
; REVERSE ASSEMBLY OF CUT.C64

	ORG	$6000

	JMP	LAB0	; 6000 : 4c, 4, 60
	DB	$20	; 6003 : 20
LAB0	DB	$34	; 6004 : 34
