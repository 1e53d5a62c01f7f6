; DELOVAN V1.3 written by the Karvelo developers 29 Apr 1992
; REVERSE ASSEMBLY OF TOP.C64

	ORG	$fffc

	NOP		; fffc : ea
	NOP		; fffd : ea
	BNE	$2	; fffe : d0, 2
	DB	$60	; 10000 : 60
	DB	$a9	; 10001 : a9
	DB	$0	; 10002 : 0
