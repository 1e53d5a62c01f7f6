" Vim syntax file for the karvelo 6502 assembler.
"
" A line holds an optional label in the first column, an operation and an
" operand, separated by blanks or tabs. ; starts a comment outside double
" quotes and a DEL character (code 127) ends it; a * in the first column makes
" the whole line a comment. Labels beginning with ! are local. In a macro
" body @n stands for an argument's text, @@n for its value. Names, mnemonics
" and directives ignore case.

if exists("b:current_syntax")
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

syn case ignore

" Operands. The name characters are the letters, the digits, . _ ? and the
" pound sign.
syn match   karveloLabelRef     "[A-Za-z_.?\u00a3][0-9A-Za-z_.?\u00a3]*"
syn match   karveloLocalRef     "![0-9A-Za-z_.?\u00a3]\+"
syn match   karveloNumber       "\%([0-9A-Za-z_.?\u00a3]\)\@<!\d[0-9A-Za-z_.?\u00a3]*"
syn match   karveloNumber       "\$\x\+\%([0-9A-Za-z_.?\u00a3]\)\@!"
syn match   karveloNumber       "%[01]\+\%([0-9A-Za-z_.?\u00a3]\)\@!"
syn match   karveloCharacter    "'\%([0-9A-Za-z_.?\u00a3]\+\|[^ \t;']\)'"
" * is the location counter, except after a value (or after the location
" counter itself), where it multiplies. At the start of the operand it is the
" location counter (karveloOperandStar, after the operation).
syn match   karveloLocation     /\%(\%([0-9A-Za-z_.?\u00a3)'"]\|\%(^\|[^*]\)\*\)[ \t]*\)\@<!\*/
syn match   karveloRegister     ",[ \t]*\zs[xy]\ze[ \t]*)\=[ \t]*\%(;\|\%x7f\|$\)"
syn match   karveloMacroArg     "@[@0-9]*"
syn region  karveloString       start=+"+ end=+"+ end=+$+ oneline contains=karveloMacroArg

" A comment; double quotes inside it keep a DEL from ending it.
syn match   karveloCommentQuote /"[^"]*"\=/ contained
syn region  karveloComment      start=";" end="\%x7f" end="$" oneline contains=karveloCommentQuote,@Spell
syn match   karveloStarComment  "^\*.*" contains=@Spell

" The operation field: a directive, a mnemonic, or the name of a macro.
syn match   karveloMacroCall    /[^ \t;"\x7f]\+/ contained contains=karveloMacroArg nextgroup=karveloOperandStar skipwhite
syn match   karveloMnemonic     "\%(adc\%(ix\|iy\|xz\|#\|x\|y\|z\)\=\|and\%(ix\|iy\|xz\|#\|x\|y\|z\)\=\|asl\%(xz\|a\|x\|z\)\=\|bcc\|bcs\|beq\|bit\%(z\)\=\|bmi\|bne\|bpl\|brk\|bvc\|bvs\|clc\|cld\|cli\|clv\|cmp\%(ix\|iy\|xz\|#\|x\|y\|z\)\=\|cpx\%(#\|z\)\=\|cpy\%(#\|z\)\=\|dec\%(xz\|x\|z\)\=\|dex\|dey\|eor\%(ix\|iy\|xz\|#\|x\|y\|z\)\=\|inc\%(xz\|x\|z\)\=\|inx\|iny\|jmp\%(ia\)\=\|jsr\|lda\%(ix\|iy\|xz\|#\|x\|y\|z\)\=\|ldx\%(yz\|#\|y\|z\)\=\|ldy\%(xz\|#\|x\|z\)\=\|lsr\%(xz\|a\|x\|z\)\=\|nop\|ora\%(ix\|iy\|xz\|#\|x\|y\|z\)\=\|pha\|php\|pla\|plp\|rol\%(xz\|a\|x\|z\)\=\|ror\%(xz\|a\|x\|z\)\=\|rti\|rts\|sbc\%(ix\|iy\|xz\|#\|x\|y\|z\)\=\|sec\|sed\|sei\|sta\%(ix\|iy\|xz\|x\|y\|z\)\=\|stx\%(yz\|z\)\=\|sty\%(xz\|z\)\=\|tax\|tay\|tsx\|txa\|txs\|tya\)\%([ \t;\x7f]\|$\)\@=" contained nextgroup=karveloAccumulator,karveloOperandStar skipwhite
syn match   karveloOperandStar  "\*" contained
syn match   karveloAccumulator  "a\%([ \t]*\%(;\|\%x7f\|$\)\)\@=" contained
syn match   karveloData         "\%(\.ascii\|\.block\|string\|\.byte\|\.text\|\.word\|dhigh\|byte\|defb\|defm\|defs\|defw\|dlow\|equb\|text\|asc\|cbm\|dfb\|dfm\|dfs\|dfw\|hex\|str\|db\|dc\|dh\|dl\|dm\|ds\|dw\)\%([ \t;\x7f]\|$\)\@=" contained nextgroup=karveloOperandStar skipwhite
syn match   karveloEquate       "\%(equate\|\.equ\|defl\|rs\.b\|rs\.w\|equ\|=\)\%([ \t;\x7f]\|$\)\@=" contained nextgroup=karveloOperandStar skipwhite
syn match   karveloConditional  "\%(endif\|else\|iff\|ifs\|if\)\%([ \t;\x7f]\|$\)\@=" contained nextgroup=karveloOperandStar skipwhite
syn match   karveloRepeat       "\%(repeat\|until\|loop\|do\)\%([ \t;\x7f]\|$\)\@=" contained nextgroup=karveloOperandStar skipwhite
syn match   karveloMacroWord    "\%(\.macro\|macro\|\.endm\|exitm\|endm\)\%([ \t;\x7f]\|$\)\@=" contained nextgroup=karveloOperandStar skipwhite
syn match   karveloDirective    "\%(noforward\|rsreset\|\.radix\|radix\|print\|rsset\|start\|\.end\|\.org\|exec\|free\|long\|end\|org\)\%([ \t;\x7f]\|$\)\@=" contained nextgroup=karveloOperandStar skipwhite
" Directives whose operand is a file name or text, not an expression.
syn match   karveloInclude      "\%(\.include\|include\|incbin\|output\|symbol\|dump\|file\)\%([ \t;\x7f]\|$\)\@=" contained nextgroup=karveloFileName skipwhite
syn match   karveloConsole      "\%(warning\|system\|error\|query\|ask\)\%([ \t;\x7f]\|$\)\@=" contained nextgroup=karveloText skipwhite
syn match   karveloIgnored      "\%(download\|subtitle\|listopt\|printer\|lstopt\|stitle\|subttl\|\.list\|dload\|eject\|llist\|title\|width\|bank\|list\|llst\|page\|send\|skip\|lst\|skp\|ttl\)\%([ \t;\x7f]\|$\)\@=" contained nextgroup=karveloText skipwhite
syn match   karveloText         /[^ \t;"\x7f][^;"\x7f]*/ contained contains=karveloMacroArg
syn match   karveloFileName     /[^ \t;"\x7f,][^;"\x7f,]*/ contained contains=karveloMacroArg
syn cluster karveloOperation    contains=karveloMacroCall,karveloMnemonic,karveloData,karveloEquate,karveloConditional,karveloRepeat,karveloMacroWord,karveloDirective,karveloInclude,karveloConsole,karveloIgnored

" The label field, or the blanks that stand in its place.
syn match   karveloIndent       "^[ \t]\+" nextgroup=@karveloOperation
syn match   karveloLabel        /^[^ \t;*"!\x7f][^ \t;"\x7f]*/ contains=karveloMacroArg nextgroup=@karveloOperation skipwhite
syn match   karveloLocalLabel   /^![^ \t;"\x7f]*/ contains=karveloMacroArg nextgroup=@karveloOperation skipwhite
" The name of a macro, and the labels that EQU and the like give a value.
syn match   karveloMacroName    /^[^ \t;*"\x7f]\+\ze[ \t]\+\.\=macro\%([ \t;\x7f]\|$\)/ nextgroup=@karveloOperation skipwhite
syn match   karveloConstant     /^[^ \t;*"\x7f]\+\ze[ \t]\+\%(equate\|\.equ\|defl\|rs\.b\|rs\.w\|equ\|=\|query\|ask\)\%([ \t;\x7f]\|$\)/ contains=karveloMacroArg nextgroup=@karveloOperation skipwhite
" A comment at the start of a line that a DEL ends: what follows it is the
" line (the disassembler writes ";", blank, DEL, tab, "LONG" this way).
syn region  karveloLeadComment  start="^;" end="\%x7f" end="$" oneline contains=karveloCommentQuote,@Spell nextgroup=karveloDelIndent
syn match   karveloDelIndent    "[ \t]\+" contained nextgroup=@karveloOperation

syn sync minlines=1

hi def link karveloLabel        Label
hi def link karveloLocalLabel   Label
hi def link karveloMacroName    Function
hi def link karveloConstant     Identifier
hi def link karveloLocalRef     Identifier
hi def link karveloMnemonic     Statement
hi def link karveloAccumulator  Special
hi def link karveloRegister     Special
hi def link karveloData         Type
hi def link karveloEquate       Define
hi def link karveloConditional  PreCondit
hi def link karveloRepeat       Repeat
hi def link karveloMacroWord    Macro
hi def link karveloDirective    PreProc
hi def link karveloInclude      Include
hi def link karveloConsole      PreProc
hi def link karveloIgnored      PreProc
hi def link karveloText         String
hi def link karveloFileName     String
hi def link karveloMacroCall    Function
hi def link karveloMacroArg     Special
hi def link karveloLocation     Special
hi def link karveloOperandStar  Special
hi def link karveloNumber       Number
hi def link karveloCharacter    Character
hi def link karveloString       String
hi def link karveloComment      Comment
hi def link karveloLeadComment  Comment
hi def link karveloCommentQuote Comment
hi def link karveloStarComment  Comment

let b:current_syntax = "karvelo"

let &cpo = s:cpo_save
unlet s:cpo_save
