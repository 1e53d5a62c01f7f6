; Operands that use labels defined later
	JSR	LATER
	LDA	VALUE		; three bytes although VALUE is below 256
	LDA	#<LATER
	LDA	#>LATER
	LDA	(PTR),Y
	BNE	!skip
	NOP
!skip	BEQ	!far
	DS	130,$EA
!far	NOP
LATER	RTS
	LDA	MISSING
; An implied instruction has no operand byte to patch: no detail line
	RTS	VALUE
VALUE	EQU	$10
PTR	EQU	$FB
