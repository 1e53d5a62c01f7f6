; DELOVAN V1.3 written by the Karvelo developers 29 Apr 1992
; REVERSE ASSEMBLY OF WRAP.C64

	ORG	$5

	BNE	$fff7
