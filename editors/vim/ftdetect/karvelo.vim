" karvelo source files: .asm, .ASM, .inc and .INC. They are DOS text in code
" page 437, as karvelo reads them, and are written back in it.
augroup karvelo_ftdetect
  autocmd!
  autocmd BufNewFile,BufRead *.asm,*.ASM,*.inc,*.INC set filetype=karvelo
  autocmd BufReadPre *.asm,*.ASM,*.inc,*.INC
        \ let s:karvelo_fencs = &fileencodings | set fileencodings=cp437
  autocmd BufReadPost,FileReadPost *.asm,*.ASM,*.inc,*.INC
        \ if exists('s:karvelo_fencs') | let &fileencodings = s:karvelo_fencs | unlet s:karvelo_fencs | endif
augroup END
