; border.asm - a Commodore 64 program that turns the border red.
;
; Assembled in plain mode the object file is a loadable PRG file: two
; load-address bytes, then the bytes from $0801 on.  The BASIC line
; "10 SYS 2061" starts the machine code.
;
;   karvelo border.asm border.prg
;   LOAD "BORDER.PRG",8  and  RUN  on the C64

BORDER  EQU     $D020

        DW      $0801           ; load address
        ORG     $0801
        DW      LINEEND         ; link to the next BASIC line
        DW      10              ; line number
        DB      $9E,"2061",0    ; SYS 2061
LINEEND DW      0               ; end of the BASIC program
START   LDA     #2              ; red
        STA     BORDER
        RTS
