; DELOVAN V1.3 written by the Karvelo developers 29 Apr 1992
; REVERSE ASSEMBLY OF CUT2.C64

	ORG	$6000

	NOP
	DB	$d0
