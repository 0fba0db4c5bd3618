/* The DOS player's one flat segment: code, data, BSS and the two stacks in
   its first 64 KB (IP and SP are 16-bit), the sealed image above them. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

SECTIONS {
  . = 0;
  .text : { *(.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*) .init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : ALIGN(16) {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    . += 2048;
    __irq_stack_top = .;
    . += 8192;
    __stack_top = .;
    __bss_end = .;
  }
  ASSERT(__bss_end <= 0x10000, "code, data and stacks must fit the first 64 KB")
  .intro_image (NOLOAD) : ALIGN(16) {
    __image_start = .;
    KEEP(*(.intro_image))
    __image_end = .;
  }
  /DISCARD/ : { *(.eh_frame*) *(.gcc_except_table*) *(.comment) *(.note*) }
}
