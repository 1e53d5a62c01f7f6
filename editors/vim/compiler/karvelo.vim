" Vim compiler file for the karvelo 6502 assembler.
"
" karvelo reports every problem as a block of three lines after an empty line:
"   *** <the source line>
"   *** <message>
"   *** In line <n> of file <name> at location <address>
" Warnings use +++ in place of ***. Some blocks are followed by one detail
" line that always begins with *** (the value out of range, the offending
" text), such as  *** (300) for LDA#  or  *** (FOO). Put this file in
" ~/.vim/compiler/ and use  :compiler karvelo  then  :make  (or :cfile on a
" saved log). Vim and Neovim read it alike.

if exists("current_compiler")
  finish
endif
let current_compiler = "karvelo"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

" The text of a position line after its marker. The first two lines of a
" block may hold any text, so their patterns exclude this one.
let s:position = 'In line %\d%\+ of file %.%\+ at location %\d%\+'
let s:not_position = '%\%%(' . s:position . '%$%\)%\@!'

" Patterns are tried in order. A detail line looks like the first line of a
" block; it is told apart by coming straight after a position line: %> makes
" the line after a position line be tried from that pattern on, past the
" patterns that start a block, so the detail line reaches the one that
" ignores it.
let s:format = join([
      \ '%-G*** Cannot %.%# ***',
      \ '%-G*** Out of memory - %.%# ***',
      \ '%-G*** Program aborted ***',
      \ '%-G*** Unknown option (%.%#) ***',
      \ '%-G*** Extraneous parameter (%.%#) ***',
      \ '%C*** ' . s:not_position . '%m ',
      \ '%C*** ' . s:not_position . '%m',
      \ '%C+++ ' . s:not_position . '%m ',
      \ '%C+++ ' . s:not_position . '%m',
      \ '%E*** ' . s:not_position . '%.%#',
      \ '%W+++ ' . s:not_position . '%.%#',
      \ '%Z%>*** In line %l of file %f at location %*\d',
      \ '%Z%>+++ In line %l of file %f at location %*\d',
      \ '%-G*** %.%#',
      \ '%-G%.%#',
      \ ], ',')
execute 'CompilerSet errorformat=' . escape(s:format, ' \|"')
CompilerSet makeprg=karvelo\ %
