; basic.asm - a tokenised Commodore BASIC program, made with the assembler.
;
;   karvelo basic.asm hello.c64
;   pembrix hello.c64
;
; The file holds the program without a load address, as pembrix reads it:
; each line is a link word, a line number, the tokens and a zero byte.

T_PRINT  EQU     $99
T_GOTO   EQU     $89
T_FOR    EQU     $81
T_TO     EQU     $A4
T_NEXT   EQU     $82
T_EQUAL  EQU     $B2             ; "=" is a token too, as the C64 stores it

        ORG     $0801
L10     DW      L20,10
        DB      T_PRINT,$22,$93,"HELLO",$22,0        ; PRINT "{CLEAR}HELLO"
L20     DW      L30,20
        DB      T_FOR,"I",T_EQUAL,"1",T_TO,"3:",T_PRINT,"I:",T_NEXT,0
L30     DW      L40,30
        DB      T_GOTO,"10",0
L40     DW      0
