/* STM32F103C8: 64 KiB flash at 0x08000000, 20 KiB RAM at 0x20000000. */
MEMORY
{
    FLASH (rx) : ORIGIN = 0x08000000, LENGTH = 64K
    RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 20K
}

ENTRY(Reset_Handler)

SECTIONS
{
    .text : {
        KEEP(*(.vectors))
        *(.text*)
        *(.rodata*)
    } > FLASH
    /* The program keeps no initialised or zeroed globals, so RAM needs no start-up copy. */
    /DISCARD/ : { *(.data*) *(.bss*) *(.ARM.*) *(.comment) }
    _stack_top = ORIGIN(RAM) + LENGTH(RAM);
}
