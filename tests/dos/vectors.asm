; VECTORS.COM for the DOSBox tests: writes the interrupt vectors the DOS
; program takes or could leave behind (08h, 09h, 0Dh, 1Ch, 23h) to standard
; output, one "NN SSSS:OOOO" line each.
bits 16
org 0x100
    xor ax, ax
    mov fs, ax
    mov si, numbers
.next:
    mov bl, [si]
    cmp bl, 0xFF
    je .done
    mov di, line
    mov al, bl
    call hex_byte
    mov byte [di], ' '
    inc di
    xor bh, bh
    shl bx, 2
    mov ax, [fs:bx + 2]
    call hex_word
    mov byte [di], ':'
    inc di
    mov ax, [fs:bx]
    call hex_word
    mov word [di], 0x0A0D
    mov ah, 0x40
    mov bx, 1
    mov cx, 14
    mov dx, line
    int 0x21
    inc si
    jmp .next
.done:
    mov ax, 0x4C00
    int 0x21

hex_word:                       ; AX as four hex digits at DI
    push ax
    mov al, ah
    call hex_byte
    pop ax
hex_byte:                       ; AL as two hex digits at DI
    push ax
    shr al, 4
    call hex_digit
    pop ax
hex_digit:                      ; the low nibble of AL at DI
    push ax
    and al, 0x0F
    add al, '0'
    cmp al, '9'
    jbe .store
    add al, 'A' - '9' - 1
.store:
    mov [di], al
    inc di
    pop ax
    ret

numbers: db 0x08, 0x09, 0x0D, 0x1C, 0x23, 0xFF
line: times 14 db 0
