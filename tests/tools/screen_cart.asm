; A WonderSwan cartridge that shows one screen made by frconv screen --screens: it copies the
; tiles, the map and the palettes (or the shade table) to where the display reads them and
; turns screen 1 on. Built by nasm with the files and the target's numbers defined:
;   TILES MAP PALETTES  the files (quoted)
;   MODE       port 0x60: 0x00 mono, 0x80 colour 2 bits, 0xC0 4 bits planar, 0xE0 4 bits packed
;   TILE_ADDR  where the first tile goes (tiles from 0x2000 in 16 bytes, 0x4000 in 32)
;   COLOUR     1 for the colour models; MONO 1 for shade palettes in ports
;   PALFIRST   the first palette's number; PALBYTES a palette's bytes in the file
;   BACKDROP   mono: the shade table entry of the backdrop
; The console starts at FFFF:0000, the cartridge's last 16 bytes: a far jump and the header.
bits 16
cpu 186
org 0
start:
  cli
  mov ax, cs
  mov ds, ax
  xor ax, ax
  mov es, ax
  mov ss, ax
  mov sp, 0x2000
  cld
  mov al, MODE
  out 0x60, al          ; display mode, before video memory above 0x4000 is reachable
  mov si, tiles
  mov di, TILE_ADDR
  mov cx, tiles_end - tiles
  rep movsb
  mov si, map
  mov di, 0x0800        ; screen 1's map
  mov cx, 2048
  rep movsb
%if MONO
  mov si, palettes
  mov dx, 0x1C          ; the shade table, two entries a port
  mov cx, 4
.shades:
  lodsb
  out dx, al
  inc dx
  loop .shades
  mov dx, 0x20 + 2 * PALFIRST   ; two ports a palette
  mov cx, palettes_end - palettes - 4
.pals:
  lodsb
  out dx, al
  inc dx
  loop .pals
  mov al, BACKDROP
%else
  mov si, palettes
  mov di, 0xFE00 + 32 * PALFIRST  ; 16 words a palette
  mov bx, (palettes_end - palettes) / PALBYTES
.pals:
  mov cx, PALBYTES
  rep movsb
  add di, 32 - PALBYTES
  dec bx
  jnz .pals
  mov al, PALFIRST * 16           ; entry 0 of the first palette
%endif
  out 0x01, al          ; the backdrop
  xor al, al
  out 0x10, al          ; screen 1 scrolled to 0, 0
  out 0x11, al
  mov al, 0x0800 >> 11
  out 0x07, al          ; screen 1's map address
  mov al, 0x01
  out 0x14, al          ; the LCD on
  out 0x00, al          ; screen 1 on, nothing else
.halt:
  hlt
  jmp .halt
tiles: incbin TILES
tiles_end:
map: incbin MAP
palettes: incbin PALETTES
palettes_end:
  times 0xFFF0 - ($ - $$) db 0xFF
  db 0xEA               ; jmp far F000:start
  dw start, 0xF000
  db 0x00, 0x00, COLOUR, 0x00, 0x80, 0x00, 0x00, 0x04, 0x00
  dw 0x0000
