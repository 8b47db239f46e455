/* Runs a firmware on libsimavr for a number of cycles, as fast as it can, and prints the
 * registers and I/O space it left.
 *
 * Command line:
 *   simregs --mcu NAME [--freq HZ] --cycles N IMAGE.hex
 *
 * It stops at the first instruction after the cycles that lies outside every interrupt handler.
 * Output: one line of two hexadecimal digits per byte of the data space from address 0 to the
 * end of the I/O space (general registers, I/O and extended I/O), separated by blanks.
 * Exit status: 0, 1 if the firmware crashed or stopped before the cycles were run, 2 on a usage
 * or load error.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <sim_avr.h>
#include <sim_core.h>
#include <sim_hex.h>
#include <sim_interrupts.h>

/* Sleeping firmware only waits for the next cycle timer; nothing here keeps the wall clock. */
static void sleep_none(avr_t *avr, avr_cycle_count_t how_long)
{
	(void)avr;
	(void)how_long;
}

static int load(avr_t *avr, const char *path)
{
	ihex_chunk_p chunks = NULL;
	int count = read_ihex_chunks(path, &chunks);
	if (count < 0) {
		fprintf(stderr, "simregs: cannot read %s\n", path);
		return -1;
	}
	for (int c = 0; c < count; c++) {
		if (chunks[c].baseaddr + chunks[c].size > avr->flashend + 1) {
			fprintf(stderr, "simregs: %s lies past the end of the flash\n", path);
			free_ihex_chunks(chunks);
			return -1;
		}
		memcpy(avr->flash + chunks[c].baseaddr, chunks[c].data, chunks[c].size);
	}
	free_ihex_chunks(chunks);
	return 0;
}

int main(int argc, char **argv)
{
	const char *mcu = NULL, *image = NULL;
	uint32_t frequency = 16000000;
	unsigned long long cycles = 0;
	for (int i = 1; i < argc; i++) {
		if (argv[i][0] != '-') {
			image = argv[i];
			continue;
		}
		if (i + 1 == argc)
			break;
		if (!strcmp(argv[i], "--mcu"))
			mcu = argv[++i];
		else if (!strcmp(argv[i], "--freq"))
			frequency = (uint32_t)strtoul(argv[++i], NULL, 0);
		else if (!strcmp(argv[i], "--cycles"))
			cycles = strtoull(argv[++i], NULL, 0);
		else
			break;
	}
	if (!mcu || !image || !cycles || !frequency) {
		fprintf(stderr, "usage: simregs --mcu NAME [--freq HZ] --cycles N IMAGE.hex\n");
		return 2;
	}
	/* Some cores print notes of their own on standard output: it carries only the registers. */
	FILE *out = fdopen(dup(STDOUT_FILENO), "w");
	dup2(STDERR_FILENO, STDOUT_FILENO);
	avr_t *avr = avr_make_mcu_by_name(mcu);
	if (!avr)
		return 2;
	avr_init(avr);
	avr->frequency = frequency;
	avr->sleep = sleep_none;
	avr->log = LOG_ERROR;
	if (load(avr, image) < 0)
		return 2;

	int state = cpu_Running;
	/* Stopped outside every interrupt handler, the status and the registers are the main program's. */
	while ((avr->cycle < cycles || avr->interrupts.running_ptr) && state != cpu_Done && state != cpu_Crashed)
		state = avr_run(avr);
	/* The core keeps the status flags apart and writes them into SREG only when it is read. */
	READ_SREG_INTO(avr, avr->data[R_SREG]);
	for (unsigned a = 0; a <= avr->ioend; a++)
		fprintf(out, a ? " %02x" : "%02x", avr->data[a]);
	fprintf(out, "\n");
	fclose(out);
	return avr->cycle < cycles ? 1 : 0;
}
