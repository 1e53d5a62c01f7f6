; Conditional assembly
DEBUG   EQU 0
        IF DEBUG
TRACE     JSR $FFD2
          IF 1
            DB 1
          ELSE
            DB 2
          ENDIF
        ELSE
QUIET     NOP
        ELSE
          DB 3
        ELSE
          DB 4
        ENDIF
        IFF LATER
          DB 5
        ENDIF
        IFS [c64][VIC20][C64]
          DB 6
        ENDIF
        IFS [c64][]]
          DB 7
        ENDIF
        IF LATER
          DB 8
        ENDIF
        ENDIF
LATER   IF 0
        END
        ENDIF
        IF 1
