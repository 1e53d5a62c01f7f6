"""Names and comments for the benchmark programs, drawn from fixed word lists by a
seeded random generator, so that every run writes the same sources."""

WORDS = """PLAYER SPRITE SCREEN COLOR BORDER SOUND VOICE MUSIC SCORE LIVES TIMER JOYSTICK
KEYBOARD CHARSET TILE MAP ROW COLUMN BULLET LEVEL IRQ RASTER BUFFER CURSOR FRAME STAR
ENEMY EXPLOSION HISCORE MENU DISK NAME ALIEN SHIP MISSILE BOMB WAVE STAGE BONUS FUEL
SHIELD ENERGY HEALTH AMMO SPEED ACCEL GRAVITY FRICTION POSITION VELOCITY DELTA OFFSET
INDEX COUNT LENGTH WIDTH HEIGHT DEPTH LAYER PLANE PIXEL CHAR GLYPH FONT BANK PAGE
SECTOR TRACK BLOCK RECORD FIELD ENTRY SLOT QUEUE STACK HEAP POOL CACHE VECTOR HANDLER
VALUE RESULT STATUS FLAGS MODE STATE PHASE STEP TICK DELAY PAUSE RETRY ERROR CODE
TEMP SAVE WORK SCRATCH CHANNEL FILTER VOLUME PITCH NOTE TEMPO BEAT PATTERN SEQUENCE
INSTRUMENT ENVELOPE ATTACK DECAY SUSTAIN RELEASE PULSE NOISE WAVEFORM SPLIT SCROLL
FINE COARSE SMOOTH HSCROLL VSCROLL CAMERA VIEWPORT WINDOW PANEL BUTTON LABEL ICON
ARROW POINTER MOUSE PADDLE TRIGGER FIRE JUMP DUCK WALK RUN CLIMB SWIM FALL LAND
DOOR KEY LOCK GATE WALL FLOOR ROOF LADDER ROPE BRIDGE WATER LAVA ROCK TREE CLOUD""".split()

SUFFIXES = ["X", "Y", "LO", "HI", "PTR", "LEN", "MAX", "MIN", "CNT", "IDX", "TAB", "ADDR",
            "BASE", "END", "NEXT", "PREV", "OLD", "NEW", "TMP", "FLAG", "MASK", "BITS"]

VERBS = """INIT DRAW UPDATE CHECK READ WRITE CLEAR COPY MOVE SET GET PLAY HANDLE PRINT
FILL CALC WAIT STORE FETCH RESET TEST SORT FIND SPAWN REMOVE ANIMATE SHIFT MERGE
DECODE ENCODE PACK UNPACK SCAN PARSE SETUP START STOP FLASH FADE BLINK SWAP""".split()

# Comments as a programmer writes them; no colons or quotes (see dialects.py).
PHRASES = """set up the source pointer for the next pass
keep the carry clear before the add
check whether the player has left the screen
wrap around to the other side
copy the row into the buffer from the end
Y counts down to zero
the raster interrupt runs this every frame so keep it short
wait for the beam to leave the visible area
switch the border colour
save the registers on the stack
restore the registers and return
indexed by the sprite number times two
low byte first then the high byte
fall through when the count reaches zero
the high byte only changes on a carry
clear the decimal flag before the add
bit 7 set means the fire button is down
one entry for each of the eight sprites
entries count frames of a fiftieth of a second
reload the timer from the table
skip the update while the game is paused
the state selects the handler in the jump table
negative means moving to the left
compare against the right edge
step to the next voice of the sound chip
the table ends with a zero byte
mask off the low three bits for the fine scroll
shift the score digit into place
print one character through the kernal
read the joystick in port two
disable interrupts while the vector changes
acknowledge the raster interrupt
the pointer is in zero page for the indirect mode
count the lives left
one more level done
add the bonus to the score in decimal mode
the collision flags clear when read
spread the bits over the colour row
the delay loop runs about one raster line
return with the result in the accumulator""".splitlines()


def unique_names(rng, count, make, taken=None, longest=32):
    """Draws names from make(rng) until count distinct ones of at most longest
    characters exist, comparing without regard to case and skipping the names
    in taken (which grows)."""
    taken = set() if taken is None else taken
    names = []
    while len(names) < count:
        n = make(rng)
        if n.upper() not in taken and len(n) <= longest:
            taken.add(n.upper())
            names.append(n)
    return names


def symbol_name(rng):
    """A constant's name: PLAYER_X, SPRITE_PTR_12, SOUND_ENVELOPE_ATTACK_3, ..."""
    shape = rng.random()
    if shape < 0.25:
        return "%s_%s" % (rng.choice(WORDS), rng.choice(SUFFIXES))
    if shape < 0.45:
        return "%s_%s_%d" % (rng.choice(WORDS), rng.choice(SUFFIXES), rng.randrange(100))
    if shape < 0.65:
        return "%s_%s" % (rng.choice(WORDS), rng.choice(WORDS))
    if shape < 0.85:
        return "%s_%s_%d" % (rng.choice(WORDS), rng.choice(WORDS), rng.randrange(1000))
    return "%s_%s_%s_%d" % (rng.choice(WORDS), rng.choice(WORDS), rng.choice(SUFFIXES),
                            rng.randrange(10000))


def routine_name(rng):
    """A subroutine's name: DRAW_SCREEN, UPDATE_SPRITE_12, CHECK_ENEMY_SHIELD, ..."""
    shape = rng.random()
    if shape < 0.4:
        return "%s_%s" % (rng.choice(VERBS), rng.choice(WORDS))
    if shape < 0.8:
        return "%s_%s_%d" % (rng.choice(VERBS), rng.choice(WORDS), rng.randrange(100))
    return "%s_%s_%s" % (rng.choice(VERBS), rng.choice(WORDS), rng.choice(WORDS))


def comment_text(rng):
    return rng.choice(PHRASES)


def pack(items, render, limit=72):
    """Splits items into groups whose rendered texts, joined by commas, stay
    within limit characters."""
    groups, cur, length = [], [], 0
    for item in items:
        w = len(render(item)) + 1
        if cur and length + w > limit:
            groups.append(cur)
            cur, length = [], 0
        cur.append(item)
        length += w
    if cur:
        groups.append(cur)
    return groups
