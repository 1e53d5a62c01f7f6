; macros.asm - macros, local labels, DO loops and conditional assembly.
;
; Builds a small C64 routine that clears the screen to a colour, with a
; table of row addresses made by a DO loop.
;
;   karvelo -c macros.asm        writes macros.200, a memory image from $0200

SCREEN  EQU     $0400
COLOURS EQU     $D800
ROWS    EQU     25
FAST    EQU     1               ; 1: unrolled clear loop, 0: compact one

; POKE address,value
POKE    MACRO
        LDA     #@2
        STA     @1
        ENDM

; Fill four pages from an address with the accumulator.
FILL4   MACRO
        LDX     #0
!loop   STA     @1,X
        STA     @1+$100,X
        STA     @1+$200,X
        STA     @1+$300,X
        INX
        BNE     !loop
        ENDM

        ORG     $C000
START   POKE    $D020,0         ; black border
        POKE    $D021,0         ; black background
        LDA     #$20            ; blank
        IF      FAST
        FILL4   SCREEN
        ELSE
        LDY     #4
!page   LDX     #0
!byte   STA     SCREEN,X
        INX
        BNE     !byte
        INC     !byte+2
        DEY
        BNE     !page
        ENDIF
        LDA     #1              ; white text
        FILL4   COLOURS
        RTS

; The address of every screen row, low bytes then high bytes.
ROWLO
ROW     =       0
        DO      ROWS
        DL      SCREEN+ROW*40
ROW     =       ROW+1
        LOOP
ROWHI
ROW     =       0
        DO
        DH      SCREEN+ROW*40
ROW     =       ROW+1
        UNTIL   ROW=ROWS
        END     START
