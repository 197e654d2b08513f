| Start-up of the benchmark workload: the reset vectors point here with the
| stack already set; run main, then halt.
    .text
    .globl _start
_start:
    jsr main
    stop #0x2700
    bra.s _start
