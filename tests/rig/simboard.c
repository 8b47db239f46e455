/* Simulated AVR board for the tests: a firmware on libsimavr with UART0 on a pseudo-terminal.
 *
 * Command line:
 *   simboard --mcu NAME --pty LINK [--freq HZ] [--flash-in BIN] [--eeprom-in BIN]
 *            [--reset ADDR] [--flash-out BIN] [--eeprom-out BIN] [--fuses-out BIN]
 *            [--no-wait] [IMAGE.hex ...]
 *
 *   --mcu NAME       simavr's name of the chip: atmega328p, atmega2560, atmega8, ...
 *   --freq HZ        clock, default 16000000; the board runs in real time at this clock
 *   --pty LINK       UART0 becomes a pseudo-terminal; LINK is made a symlink to its slave
 *                    once the board is ready, and is removed when the board ends
 *   --flash-in BIN   raw flash contents loaded first (e.g. an earlier --flash-out)
 *   --eeprom-in BIN  raw EEPROM contents
 *   IMAGE.hex        Intel HEX files loaded over the flash at their addresses, in order;
 *                    a byte past the end of the flash is an error
 *   --reset ADDR     byte address execution starts at; default: the lowest address of the
 *                    HEX images (so a bootloader alone starts in its boot section), else 0
 *   --flash-out, --eeprom-out, --fuses-out
 *                    written when the board ends: raw flash, raw EEPROM, and the bytes
 *                    low fuse, high fuse, extended fuse, lock bits
 *   --no-wait        run at once; by default the chip is held in reset until a client
 *                    opens the port, and it is reset again on every later open (as the
 *                    DTR auto-reset of an Arduino board does)
 *
 * MCUSR starts with EXTRF set (not PORF), so a bootloader runs as after a reset.
 * The board ends on SIGTERM or SIGINT, or when the firmware stops (sleep with interrupts
 * off, a crash); it writes its dumps first. Exit status: 0, or 1 if the firmware crashed,
 * 2 on a usage or load error.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <sim_avr.h>
#include <sim_hex.h>
#include <sim_regbit.h>
#include <sim_time.h>
#include <avr_eeprom.h>
#include <avr_uart.h>

#define MAX_IMAGES 8
#define BUFFER_SIZE 65536

struct options {
	const char *mcu;
	uint32_t frequency;
	const char *link;
	const char *flash_in;
	const char *eeprom_in;
	const char *flash_out;
	const char *eeprom_out;
	const char *fuses_out;
	const char *images[MAX_IMAGES];
	int image_count;
	long reset;
	int wait_open;
};

struct byte_queue {
	uint8_t data[BUFFER_SIZE];
	size_t head, tail;
};

static volatile sig_atomic_t stop_requested;

static avr_t *avr;
static avr_uart_t *uart;
static avr_irq_t *uart_input;
static int master = -1;
static int xoff;
static struct byte_queue from_host, to_host;

static void on_signal(int sig)
{
	(void)sig;
	stop_requested = 1;
}

static uint64_t now_ns(void)
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

static void queue_put(struct byte_queue *q, uint8_t b)
{
	if (q->tail == BUFFER_SIZE && q->head > 0) {
		memmove(q->data, q->data + q->head, q->tail - q->head);
		q->tail -= q->head;
		q->head = 0;
	}
	if (q->tail < BUFFER_SIZE)
		q->data[q->tail++] = b;
}

static void queue_clear(struct byte_queue *q)
{
	q->head = q->tail = 0;
}

static size_t queue_size(const struct byte_queue *q)
{
	return q->tail - q->head;
}

static void on_uart_output(struct avr_irq_t *irq, uint32_t value, void *param)
{
	(void)irq;
	(void)param;
	queue_put(&to_host, (uint8_t)value);
}

static void on_uart_xon(struct avr_irq_t *irq, uint32_t value, void *param)
{
	(void)irq;
	(void)value;
	(void)param;
	xoff = 0;
}

static void on_uart_xoff(struct avr_irq_t *irq, uint32_t value, void *param)
{
	(void)irq;
	(void)value;
	(void)param;
	xoff = 1;
}

/* The cycle timers stand for the time slept; the main loop keeps the pace with the wall clock. */
static void sleep_none(avr_t *a, avr_cycle_count_t how_long)
{
	(void)a;
	(void)how_long;
}

static int read_file(const char *path, uint8_t *dest, size_t size)
{
	FILE *f = fopen(path, "rb");
	if (!f) {
		fprintf(stderr, "simboard: cannot open %s: %s\n", path, strerror(errno));
		return -1;
	}
	size_t n = fread(dest, 1, size, f);
	fclose(f);
	(void)n;
	return 0;
}

static int write_file(const char *path, const uint8_t *data, size_t size)
{
	char tmp[4096];
	snprintf(tmp, sizeof tmp, "%s.part", path);
	FILE *f = fopen(tmp, "wb");
	if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) {
		fprintf(stderr, "simboard: cannot write %s: %s\n", path, strerror(errno));
		return -1;
	}
	return rename(tmp, path);
}

static int load_images(const struct options *o, long *lowest)
{
	*lowest = -1;
	for (int i = 0; i < o->image_count; i++) {
		ihex_chunk_p chunks = NULL;
		int count = read_ihex_chunks(o->images[i], &chunks);
		if (count < 0) {
			fprintf(stderr, "simboard: cannot read %s\n", o->images[i]);
			return -1;
		}
		for (int c = 0; c < count; c++) {
			uint32_t end = chunks[c].baseaddr + chunks[c].size;
			if (end > avr->flashend + 1) {
				fprintf(stderr, "simboard: %s: bytes up to 0x%x lie past the end of the flash (0x%x)\n",
					o->images[i], end, avr->flashend + 1);
				free_ihex_chunks(chunks);
				return -1;
			}
			memcpy(avr->flash + chunks[c].baseaddr, chunks[c].data, chunks[c].size);
			if (chunks[c].size && (*lowest < 0 || chunks[c].baseaddr < *lowest))
				*lowest = chunks[c].baseaddr;
		}
		free_ihex_chunks(chunks);
	}
	return 0;
}

static void reset_chip(const struct options *o)
{
	avr_reset(avr);
	avr->pc = (avr_flashaddr_t)o->reset;
	avr_regbit_clear(avr, avr->reset_flags.porf);
	avr_regbit_set(avr, avr->reset_flags.extrf);
	queue_clear(&to_host);
	xoff = 0;
}

/* Polls the master side: returns 1 while a client holds the slave open. */
static int port_poll(int timeout_ms)
{
	struct pollfd p = { .fd = master, .events = POLLIN };
	if (queue_size(&to_host))
		p.events |= POLLOUT;
	if (poll(&p, 1, timeout_ms) <= 0)
		return -1;
	if (p.revents & POLLHUP)
		return 0;
	if (p.revents & POLLIN) {
		uint8_t buf[4096];
		ssize_t n = read(master, buf, sizeof buf);
		for (ssize_t i = 0; i < n; i++)
			queue_put(&from_host, buf[i]);
	}
	if ((p.revents & POLLOUT) && queue_size(&to_host)) {
		ssize_t n = write(master, to_host.data + to_host.head, queue_size(&to_host));
		if (n > 0)
			to_host.head += (size_t)n;
	}
	return 1;
}

static int open_pty(const char *link)
{
	master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
	if (master < 0 || grantpt(master) < 0 || unlockpt(master) < 0) {
		perror("simboard: pseudo-terminal");
		return -1;
	}
	const char *slave_name = ptsname(master);
	/* A raw line from the start: the terminal settings stay with the pair while the
	 * master is open, so a client that does not set them sees bytes unchanged. */
	int slave = open(slave_name, O_RDWR | O_NOCTTY);
	if (slave < 0) {
		perror("simboard: slave");
		return -1;
	}
	struct termios t;
	tcgetattr(slave, &t);
	cfmakeraw(&t);
	tcsetattr(slave, TCSANOW, &t);
	close(slave);

	char tmp[4096];
	snprintf(tmp, sizeof tmp, "%s.part", link);
	unlink(tmp);
	if (symlink(slave_name, tmp) < 0 || rename(tmp, link) < 0) {
		fprintf(stderr, "simboard: cannot link %s: %s\n", link, strerror(errno));
		return -1;
	}
	return 0;
}

static avr_uart_t *find_uart0(void)
{
	for (avr_io_t *io = avr->io_port; io; io = io->next)
		if (io->kind && !strcmp(io->kind, "uart") && ((avr_uart_t *)io)->name == '0')
			return (avr_uart_t *)io;
	return NULL;
}

static int parse(int argc, char **argv, struct options *o)
{
	memset(o, 0, sizeof *o);
	o->frequency = 16000000;
	o->reset = -1;
	o->wait_open = 1;
	for (int i = 1; i < argc; i++) {
		const char *a = argv[i];
		const char *v = i + 1 < argc ? argv[i + 1] : NULL;
		if (!strcmp(a, "--no-wait")) {
			o->wait_open = 0;
			continue;
		}
		if (a[0] != '-') {
			if (o->image_count == MAX_IMAGES)
				return -1;
			o->images[o->image_count++] = a;
			continue;
		}
		if (!v)
			return -1;
		i++;
		if (!strcmp(a, "--mcu"))
			o->mcu = v;
		else if (!strcmp(a, "--freq"))
			o->frequency = (uint32_t)strtoul(v, NULL, 0);
		else if (!strcmp(a, "--pty"))
			o->link = v;
		else if (!strcmp(a, "--flash-in"))
			o->flash_in = v;
		else if (!strcmp(a, "--eeprom-in"))
			o->eeprom_in = v;
		else if (!strcmp(a, "--flash-out"))
			o->flash_out = v;
		else if (!strcmp(a, "--eeprom-out"))
			o->eeprom_out = v;
		else if (!strcmp(a, "--fuses-out"))
			o->fuses_out = v;
		else if (!strcmp(a, "--reset"))
			o->reset = strtol(v, NULL, 0);
		else
			return -1;
	}
	return o->mcu && o->link && o->frequency ? 0 : -1;
}

/* The EEPROM module's own memory. Its GET and SET calls refuse a request that covers the
 * whole EEPROM and report failure even when they succeed, so only its pointer is asked for. */
static uint8_t *eeprom_memory(void)
{
	avr_eeprom_desc_t d = { .ee = NULL, .offset = 0, .size = 0 };
	avr_ioctl(avr, AVR_IOCTL_EEPROM_GET, &d);
	return d.ee;
}

static int write_dumps(const struct options *o)
{
	int rc = 0;
	if (o->flash_out)
		rc |= write_file(o->flash_out, avr->flash, avr->flashend + 1);
	if (o->eeprom_out) {
		uint8_t *ee = eeprom_memory();
		if (ee)
			rc |= write_file(o->eeprom_out, ee, avr->e2end + 1);
	}
	if (o->fuses_out) {
		uint8_t fuses[4] = { avr->fuse[0], avr->fuse[1], avr->fuse[2], avr->lockbits };
		rc |= write_file(o->fuses_out, fuses, sizeof fuses);
	}
	return rc;
}

int main(int argc, char **argv)
{
	struct options o;
	if (parse(argc, argv, &o) < 0) {
		fprintf(stderr, "usage: simboard --mcu NAME --pty LINK [--freq HZ] [--flash-in BIN] "
			"[--eeprom-in BIN] [--reset ADDR] [--flash-out BIN] [--eeprom-out BIN] "
			"[--fuses-out BIN] [--no-wait] [IMAGE.hex ...]\n");
		return 2;
	}
	prctl(PR_SET_PDEATHSIG, SIGTERM);
	struct sigaction sa;
	memset(&sa, 0, sizeof sa);
	sa.sa_handler = on_signal;
	sigaction(SIGTERM, &sa, NULL);
	sigaction(SIGINT, &sa, NULL);
	signal(SIGPIPE, SIG_IGN);

	avr = avr_make_mcu_by_name(o.mcu);
	if (!avr)
		return 2;
	avr_init(avr);
	avr->frequency = o.frequency;
	avr->sleep = sleep_none;
	avr->log = LOG_ERROR;

	if (o.flash_in && read_file(o.flash_in, avr->flash, avr->flashend + 1) < 0)
		return 2;
	if (o.eeprom_in) {
		uint8_t *ee = eeprom_memory();
		if (!ee || read_file(o.eeprom_in, ee, avr->e2end + 1) < 0)
			return 2;
	}
	long lowest;
	if (load_images(&o, &lowest) < 0)
		return 2;
	if (o.reset < 0)
		o.reset = lowest < 0 ? 0 : lowest;

	uart = find_uart0();
	if (!uart) {
		fprintf(stderr, "simboard: %s has no UART0\n", o.mcu);
		return 2;
	}
	/* Without this, firmware polling the UART status sleeps on every poll and runs at a
	 * fraction of real time. */
	uint32_t flags = 0;
	avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
	flags &= ~(AVR_UART_FLAG_POLL_SLEEP | AVR_UART_FLAG_STDIO);
	avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
	uart_input = avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
	avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT),
		on_uart_output, NULL);
	avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XON),
		on_uart_xon, NULL);
	avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XOFF),
		on_uart_xoff, NULL);

	if (open_pty(o.link) < 0)
		return 2;

	int opened = 0;
	int running = !o.wait_open;
	if (running)
		reset_chip(&o);
	uint64_t base = now_ns();
	avr_cycle_count_t base_cycle = avr->cycle;
	avr_cycle_count_t next_feed = 0;
	const avr_cycle_count_t slice = o.frequency / 10000; /* 100 µs of chip time */
	int status = 0;

	while (!stop_requested) {
		int state = port_poll(0);
		if (state == 0) {
			opened = 0;
			queue_clear(&from_host);
			queue_clear(&to_host);
		} else if (state == 1 && !opened) {
			opened = 1;
			if (o.wait_open) {
				reset_chip(&o);
				running = 1;
				base = now_ns();
				base_cycle = avr->cycle;
				next_feed = 0;
			}
		}
		if (!running) {
			struct timespec ts = { 0, 2000000 };
			nanosleep(&ts, NULL);
			continue;
		}
		avr_cycle_count_t end = avr->cycle + slice;
		int cpu = cpu_Running;
		while (avr->cycle < end) {
			/* Host bytes enter at the line's pace, 10 bit times each, from this loop:
			 * the simulation is not thread safe. */
			if (queue_size(&from_host) && !xoff && avr->cycle >= next_feed &&
				uart->cycles_per_byte && avr_regbit_get(avr, uart->rxen)) {
				avr_raise_irq(uart_input, from_host.data[from_host.head++]);
				next_feed = avr->cycle + uart->cycles_per_byte;
			}
			cpu = avr_run(avr);
			if (cpu == cpu_Done || cpu == cpu_Crashed)
				break;
		}
		if (cpu == cpu_Done || cpu == cpu_Crashed) {
			status = cpu == cpu_Crashed;
			break;
		}
		/* Keep chip time with the wall clock: firmware time-outs count cycles. */
		uint64_t chip_ns = (uint64_t)((avr->cycle - base_cycle) * 1e9 / o.frequency);
		uint64_t wall_ns = now_ns() - base;
		if (chip_ns > wall_ns) {
			uint64_t wait = chip_ns - wall_ns;
			if (opened) {
				struct pollfd p = { .fd = master, .events = POLLIN };
				struct timespec ts = { (time_t)(wait / 1000000000u), (long)(wait % 1000000000u) };
				ppoll(&p, 1, &ts, NULL);
			} else {
				struct timespec ts = { (time_t)(wait / 1000000000u), (long)(wait % 1000000000u) };
				nanosleep(&ts, NULL);
			}
		}
	}
	/* Let the last bytes reach the client. */
	for (int i = 0; i < 100 && opened && queue_size(&to_host); i++)
		port_poll(10);

	int rc = write_dumps(&o);
	unlink(o.link);
	close(master);
	return rc ? 2 : status;
}
