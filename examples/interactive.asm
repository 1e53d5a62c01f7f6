; interactive.asm - a build script that asks questions while it assembles.
;
;   karvelo interactive.asm
;
; Answer the questions at the console (or give the answers on standard
; input: "printf 'y3\n' | karvelo interactive.asm").

DEBUG   ASK     Include the debug border flash
COPIES  QUERY   How many copies of the message
        PRINT   "Assembling with DEBUG=",DEBUG," and ",COPIES," copies"

        ORG     $C000
START   IF      DEBUG
        INC     $D020
        ENDIF
        LDX     #0
!next   LDA     TEXT,X
        BEQ     !done
        JSR     $FFD2           ; print the character
        INX
        BNE     !next
!done   RTS

TEXT
        REPEAT  COPIES
        DB      "HELLO ",13
        DB      0
        PRINT   "Code and text take ",*-START," bytes"
