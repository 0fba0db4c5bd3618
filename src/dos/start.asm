; Start-up of the DOS program, and the few entries that need a hand-made
; frame: the generic BIOS/DOS call, the INT 1Ch entry, the Ctrl+C handler and
; the fault handler that keeps unreal mode.
;
; The program is one flat segment: CS = DS = ES = SS = the load segment, code,
; data and stacks in its first 64 KB, the image above. Offsets past 64 KB work
; because DS, ES, FS, GS and SS get a 4 GB limit on a short trip to protected mode
; at start ("unreal mode"); a real-mode segment load afterwards changes only
; the base. The C++ code is clang's -m16 output: 32-bit operations and
; addresses, near calls that push 32-bit return addresses.

bits 16
cpu 386

extern dos_main
extern __bss_start, __bss_end, __stack_top, __irq_stack_top
extern __image_start, __image_end
extern __init_array_start, __init_array_end

section .start progbits alloc exec

global _start
_start:
    jmp short begin
    align 4, db 0
; What introbuild reads to put an image into the program (see program_header.h).
program_header:
    db 'INTRODOS'
    dd 1                        ; layout version
    dd __image_start            ; where the sealed image goes (an offset into the file's load module)
    dd __image_end              ; and where it ends: the end of the load module
    dd __stack_top              ; the initial stack pointer
begin:
    ; Flags bits 12-15: always set on an 8086, always clear in real mode on a 286.
    pushf
    pop ax
    mov cx, ax
    and ax, 0x0FFF
    push ax
    popf
    pushf
    pop ax
    and ax, 0xF000
    cmp ax, 0xF000
    je .no386
    mov ax, cx
    or ax, 0x7000
    push ax
    popf
    pushf
    pop ax
    push cx
    popf
    test ax, 0x7000
    jz .no386

    ; Protection enabled while DOS runs: virtual-8086 mode under a memory
    ; manager or a multitasker. Nothing has been touched yet.
    smsw ax
    test al, 1
    jnz .v86

    mov ax, cs
    mov ds, ax
    mov [psp_segment], es
    mov es, ax
    cli
    mov ss, ax
    mov esp, __stack_top
    sti

    ; Ctrl+C and Ctrl+Break are taken as any other key: DOS would otherwise
    ; end the program in its next call, with the timer hook still in place.
    ; DOS puts its own handler back from the PSP when the program ends.
    mov ax, 0x2523
    mov dx, ctrl_break
    int 0x21

    xor eax, eax
    mov ax, cs
    shl eax, 4
    add eax, gdt
    mov [gdtr + 2], eax
    call enter_unreal
    mov ax, cs
    mov fs, ax
    mov gs, ax

    ; A general protection fault comes in on INT 0Dh (IRQ 5's vector).
    mov ax, 0x350D
    int 0x21
    mov [saved_int0d], bx
    mov [saved_int0d + 2], es
    push cs
    pop es
    mov ax, 0x250D
    mov dx, fault_entry
    int 0x21

    cld
    mov edi, __bss_start
    mov ecx, __bss_end
    sub ecx, edi
    xor eax, eax
    a32 rep stosb

    mov esi, __init_array_start
.constructors:
    cmp esi, __init_array_end
    jae .run
    a32 lodsd
    push esi
    call eax
    pop esi
    jmp .constructors
.run:
    call dword dos_main          ; never returns
.halt:
    hlt
    jmp .halt

.no386:
    mov dx, need_386
    mov cx, need_386_end - need_386
    jmp short .refuse
.v86:
    mov dx, need_real_mode
    mov cx, need_real_mode_end - need_real_mode
.refuse:
    ; One line on standard error (handle 2), return code 1. 8086 code only.
    push cs
    pop ds
    mov ah, 0x40
    mov bx, 2
    int 0x21
    mov ax, 0x4C01
    int 0x21

need_386:
    db 'This intro needs a 386 or later.', 13, 10
need_386_end:
need_real_mode:
    db 'This intro needs DOS in real mode: start it without EMM386 or a Windows DOS box.', 13, 10
need_real_mode_end:

    align 8, db 0
gdt:
    dq 0
    ; data: base 0, limit 4 GB (granularity 4 KB), present, writable
    dw 0xFFFF, 0x0000
    db 0x00, 0x92, 0x8F, 0x00
gdtr:
    dw 15
    dd 0

; Unreal mode: a 4 GB limit in the cached descriptors of DS, ES, FS, GS and
; SS, each keeping its value (its base). SS too, because the compiler may keep
; a pointer into the image in EBP, and EBP-based operands address through SS;
; the stack itself stays 16-bit (the descriptor's B bit is clear) and below
; 64 KB. Every register and the interrupt flag are kept. No stack operation
; may come while SS holds the protected-mode selector.
enter_unreal:
    pushf
    push eax
    push bx
    push ds
    push es
    push fs
    push gs
    mov [cs:saved_ss], ss
    cli
    lgdt [cs:gdtr]
    mov eax, cr0
    or al, 1
    mov cr0, eax
    jmp short $ + 2
    mov bx, 8
    mov ds, bx
    mov es, bx
    mov fs, bx
    mov gs, bx
    mov ss, bx
    and al, 0xFE
    mov cr0, eax
    jmp short $ + 2
    mov ss, [cs:saved_ss]
    pop gs
    pop fs
    pop es
    pop ds
    pop bx
    pop eax
    popf
    ret

; INT 0Dh: IRQ 5, or in real mode a general protection fault, which here can
; only be an access past a segment's limit after something (an XMS move from a
; disk cache's timer handler, say) took the processor to protected mode and
; left the segments with 64 KB limits. The fault gives the limits back and the
; faulting instruction runs again; IRQ 5 (in service at the interrupt
; controller) goes on to the handler that was there.
global fault_entry
fault_entry:
    push ax
    mov al, 0x0B                ; OCW3: read the in-service register
    out 0x20, al
    in al, 0x20
    mov ah, al
    mov al, 0x0A                ; and back to the request register, as the BIOS leaves it
    out 0x20, al
    test ah, 0x20
    pop ax
    jnz .irq5
    call enter_unreal
    iret
.irq5:
    jmp far [cs:saved_int0d]

; void dos_interrupt(uint32_t vector, DosRegisters* r): INT 10h, 16h or 21h
; with the registers of *r (eax, ebx, ecx, edx, esi, edi, ebp, ds, es), which
; get what the call left, and the flags.
R_EAX equ 0
R_EBX equ 4
R_ECX equ 8
R_EDX equ 12
R_ESI equ 16
R_EDI equ 20
R_EBP equ 24
R_DS  equ 28
R_ES  equ 30
R_FLAGS equ 32

global dos_interrupt
dos_interrupt:
    push ebp
    push ebx
    push esi
    push edi
    push ds
    push es
    mov eax, [esp + 24]          ; vector (4 saved dwords, 2 words, return address)
    mov edi, [esp + 28]          ; registers
    mov [cs:registers], edi
    mov [cs:vector], al
    mov eax, [edi + R_EAX]
    mov ebx, [edi + R_EBX]
    mov ecx, [edi + R_ECX]
    mov edx, [edi + R_EDX]
    mov esi, [edi + R_ESI]
    mov ebp, [edi + R_EBP]
    mov es, [edi + R_ES]
    push word [edi + R_DS]
    mov edi, [edi + R_EDI]
    pop ds
    cmp byte [cs:vector], 0x10
    je .int10
    cmp byte [cs:vector], 0x16
    je .int16
    int 0x21
    jmp short .back
.int10:
    int 0x10
    jmp short .back
.int16:
    int 0x16
.back:
    pushf
    push ds
    push edi
    mov di, cs
    mov ds, di
    mov edi, [cs:registers]
    pop dword [edi + R_EDI]
    pop word [edi + R_DS]
    pop word [edi + R_FLAGS]
    mov [edi + R_EAX], eax
    mov [edi + R_EBX], ebx
    mov [edi + R_ECX], ecx
    mov [edi + R_EDX], edx
    mov [edi + R_ESI], esi
    mov [edi + R_EBP], ebp
    mov [edi + R_ES], es
    pop es
    pop ds
    pop edi
    pop esi
    pop ebx
    pop ebp
    o32 ret

; INT 1Ch, called by the BIOS's INT 08h handler with interrupts off: the
; registers saved, the program's own segments and a stack of its own, the
; handler the engine installed, IRET. The BIOS's handler acknowledges the
; timer interrupt; this one neither chains nor acknowledges.
global tick_entry
tick_entry:
    push ds
    push es
    push fs
    push gs
    pushad
    mov ax, cs
    mov ds, ax
    mov es, ax
    mov bx, ss
    mov ecx, esp
    mov ss, ax
    mov esp, __irq_stack_top
    push ebx
    push ecx
    cld
    push dword [tick_context]
    mov eax, [tick_handler]
    call eax
    add esp, 4
    pop ecx
    pop ebx
    mov ss, bx
    mov esp, ecx
    popad
    pop gs
    pop fs
    pop es
    pop ds
    iret

ctrl_break:
    iret

section .data
global tick_handler, tick_context, psp_segment, saved_int0d
tick_handler: dd 0
tick_context: dd 0
psp_segment: dw 0
saved_int0d: dw 0, 0
saved_ss: dw 0
registers: dd 0
vector: db 0
