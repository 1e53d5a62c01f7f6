-- Neovim's own LSP client (vim.lsp.start_client, buf_request_sync) against
-- karvelo-lsp on the fixture project: diagnostics of an include file that is
-- not open, hover, completion, the code lens of the main file and, from the
-- labels the assembly reports, definition, references, hover over a label,
-- completion of labels, rename and inlay hints, and the diagnostics of an
-- error in an include file. Writes its findings to $RESULT and quits with status 0 only when
-- every check passed.

local server = os.getenv('KARVELO_LSP')
local root = os.getenv('FIXTURE')
local result_file = os.getenv('RESULT')
local lines = {}
local failed = 0

local function say(text) table.insert(lines, text) end
local function check(ok, what, detail)
  if ok then
    say('ok: ' .. what)
  else
    failed = failed + 1
    say('FAILED: ' .. what .. (detail and (' -- ' .. vim.inspect(detail)) or ''))
  end
end
local function finish()
  if failed == 0 then say('all checks passed') end
  local f = io.open(result_file, 'w')
  f:write(table.concat(lines, '\n') .. '\n')
  f:close()
  vim.cmd((failed == 0) and 'qa!' or 'cq!')
end

local ok, err = pcall(function()
  local client_id = vim.lsp.start_client({
    name = 'karvelo',
    cmd = { server },
    root_dir = root,
    workspace_folders = { { uri = vim.uri_from_fname(root), name = 'fixture' } },
  })
  check(client_id ~= nil, 'the client starts the server')

  vim.cmd('edit ' .. root .. '/main.asm')
  local buf = vim.api.nvim_get_current_buf()
  vim.bo[buf].filetype = 'karvelo'
  vim.lsp.buf_attach_client(buf, client_id)
  local main_uri = vim.uri_from_bufnr(buf)
  local screen_uri = vim.uri_from_fname(root .. '/screen.inc')

  -- The diagnostics of screen.inc arrive although it is not open.
  local screen_buf = vim.uri_to_bufnr(screen_uri)
  vim.wait(10000, function() return #vim.diagnostic.get(screen_buf) > 0 end, 20)
  local diagnostics = vim.diagnostic.get(screen_buf)
  local system_hint = false
  for _, d in ipairs(diagnostics) do
    if d.lnum == 6 and d.severity == vim.diagnostic.severity.HINT and d.message:find('SYSTEM is not run') then
      system_hint = true
    end
  end
  check(system_hint, 'SYSTEM in the include file gets a hint on its line and is not run', diagnostics)
  local size_error = false
  for _, d in ipairs(diagnostics) do
    if d.lnum == 7 and d.severity == vim.diagnostic.severity.ERROR and d.message:find('Argument is the wrong size') then
      size_error = true
    end
  end
  check(size_error, 'the error in the include file is on its line there', diagnostics)

  local function request(method, params)
    local answers = vim.lsp.buf_request_sync(buf, method, params, 10000)
    if not answers or not answers[client_id] then return nil, 'no answer' end
    return answers[client_id].result, answers[client_id].err
  end
  local function at(line, character)
    return { textDocument = { uri = main_uri }, position = { line = line, character = character } }
  end

  -- Hover over LDA (line 3, "START\tLDA\t#0").
  local hover = request('textDocument/hover', at(3, 7))
  local text = hover and hover.contents and hover.contents.value or ''
  check(text:find('immediate') and text:find('%$A9'), 'hover over LDA lists its modes with opcodes', text)

  -- Hover over a directive.
  hover = request('textDocument/hover', at(1, 2))
  text = hover and hover.contents and hover.contents.value or ''
  check(text:find('ORG') and text:find('%.ORG'), 'hover over ORG gives its summary and its other spelling', text)

  -- Completion in the operation field.
  local completion = request('textDocument/completion', at(4, 1))
  local labels = {}
  for _, item in ipairs((completion and completion.items) or completion or {}) do labels[item.label] = true end
  check(labels['LDA'] and labels['INCLUDE'], 'completion offers mnemonics and directives')

  -- The main file's code lens: the output figures.
  local lenses = request('textDocument/codeLens', { textDocument = { uri = main_uri } }) or {}
  local figures = false
  for _, lens in ipairs(lenses) do
    if lens.range.start.line == 0 and lens.command and lens.command.title:find('bytes') then figures = true end
  end
  check(figures, 'line 1 of the main file has a lens with the output size', lenses)

  -- Definition of CLEAR (line 8, "\tJSR\tCLEAR"): the include file's line 1.
  local definition = request('textDocument/definition', at(8, 6)) or {}
  local target = definition[1] or definition
  check(target.uri == screen_uri and target.range and target.range.start.line == 1,
    'definition of a label goes to the include file that defines it', definition)

  -- References of the local label !LOOP (lines 5 and 6), its scope only.
  local refs = request('textDocument/references',
    vim.tbl_extend('force', at(6, 6), { context = { includeDeclaration = true } })) or {}
  local ref_lines = {}
  for _, r in ipairs(refs) do table.insert(ref_lines, r.range.start.line) end
  table.sort(ref_lines)
  check(#refs == 2 and ref_lines[1] == 5 and ref_lines[2] == 6, 'references of a local label', refs)

  -- Hover on a label: its value and where it is defined.
  hover = request('textDocument/hover', at(8, 6))
  text = hover and hover.contents and hover.contents.value or ''
  check(text:find('CLEAR') and text:find('label = %$C011') and text:find('screen.inc'),
    'hover over a label gives its value and its place', text)

  -- Completion offers the labels and the macro.
  check(labels['START'] and labels['CLEAR'] and labels['SETCOL'], 'completion offers labels and macros', labels)

  -- Rename CLEAR in both files.
  local edit = request('textDocument/rename', vim.tbl_extend('force', at(8, 6), { newName = 'WIPE' })) or {}
  local changes = edit.changes or {}
  check(changes[main_uri] and #changes[main_uri] == 1 and changes[screen_uri] and #changes[screen_uri] == 1,
    'rename changes the label in the main file and the include file', edit)

  -- Inlay hints, asked for directly (Neovim 0.7 shows none of its own).
  local hints = request('textDocument/inlayHint',
    { textDocument = { uri = main_uri }, range = { start = { line = 0, character = 0 }, ['end'] = { line = 20, character = 0 } } }) or {}
  local listing = {}
  for _, h in ipairs(hints) do listing[h.position.line] = h.label end
  check(listing[3] == '  $C000: A9 00' and listing[7] == '  $C008: 5 bytes from the macro',
    'inlay hints give the address and bytes of each line', hints)

  vim.lsp.stop_client(client_id)
end)
if not ok then
  failed = failed + 1
  say('FAILED: ' .. tostring(err))
end
finish()
