" Vim compiler file for the karvelo 6502 assembler.
"
" karvelo reports every problem as a block of three lines:
"   *** <the source line>
"   *** <message>
"   *** In line <n> of file <name> at location <address>
" Warnings use +++ in place of ***. Put this file in ~/.vim/compiler/ and
" use  :compiler karvelo  then  :make  (or :cfile on a saved log).

if exists("current_compiler")
  finish
endif
let current_compiler = "karvelo"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:format = '%Z*** In line %l of file %f at location %*\d,'
      \ . '%C*** %m,'
      \ . '%E*** %.%#,'
      \ . '%Z+++ In line %l of file %f at location %*\d,'
      \ . '%C+++ %m,'
      \ . '%W+++ %.%#,'
      \ . '%-G%.%#'
execute 'CompilerSet errorformat=' . escape(s:format, ' \|"')
CompilerSet makeprg=karvelo\ %
