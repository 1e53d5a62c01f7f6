; DELOVAN V1.3 written by the Karvelo developers 29 Apr 1992
; REVERSE ASSEMBLY OF ZP.C64

	ORG	$10

LAB0	LDA	$10
	LDA	#$12
	LDA	$14,X
	LDA	($10),Y
	LDA	($10,X)
	LDX	$10,Y
; 	LONG PARAMETER
	LDA	LAB0
	RTS
