; Labels of every kind the VICE label file treats apart.
SCREEN  EQU     $0400
BORDER  EQU     $D020
BIG     EQU     70000           ; beyond the address space
MINUS   EQU     -1
ZP_PTR  EQU     $FB
X       EQU     $10             ; a register of the monitor
print.char EQU  $FFD2           ; a dot in the name
print_char EQU  $FFD3           ; what the dot would become
2ND     EQU     $C000           ; a digit first
        ORG     $0801
START   LDA     #0
loop    STA     BORDER
        JMP     loop
_tmp    DB      0
