; Byte lists, word lists, HEX and DS
TABLE   DW START,END,!here
        DL START
        DH START
!here   DB "Hi",0,<START
        STRING "a,b"
        DC "END"
        CBM "Az@[",$FF
        BYTE
        DB 300,-1
        HEX 00ff 7F
        HEX 1
        DS 3,$EA
START   DS 2
END     DB LAST-START
LAST
