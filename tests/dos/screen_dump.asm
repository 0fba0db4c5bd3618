; SCREEN.COM for the DOSBox tests: writes the 25 rows of the colour text
; screen (the characters at B800:0000) to standard output, one line each,
; touching nothing on the screen.
bits 16
org 0x100
    mov ax, 0xB800
    mov fs, ax
    xor si, si
    mov cx, 25
.row:
    push cx
    mov di, line
    mov cx, 80
.char:
    mov al, [fs:si]
    mov [di], al
    add si, 2
    inc di
    loop .char
    mov word [di], 0x0A0D
    mov ah, 0x40
    mov bx, 1
    mov cx, 82
    mov dx, line
    int 0x21
    pop cx
    loop .row
    mov ax, 0x4C00
    int 0x21
line:
    times 82 db 0
