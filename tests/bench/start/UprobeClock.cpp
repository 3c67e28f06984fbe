/*
 * Times a process's first entry to, or return from, a function of an ELF file with a kernel
 * uprobe. Attach uses FunctionOffset to find the function's file offset. It then opens a perf
 * event on the uprobe event source for that path and offset, and maps the event's ring buffer.
 * FirstEntry reads the first sample's CLOCK_MONOTONIC stamp from that ring and converts it with
 * RealtimeOf. The destructor releases the mapping and the descriptor that Attach left open.
 */
#include "UprobeClock.h"

#include <elf.h>
#include <linux/perf_event.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The kernel publishes the uprobe source's perf type number here, and Attach reads it into
// perf_event_attr.type.
constexpr const char *kUprobeType = "/sys/bus/event_source/devices/uprobe/type";
constexpr size_t kDataPages = 1; // one sample is all that is read
// The uprobe source's "retprobe" format bit (config:0): the probe fires when the function returns.
constexpr uint64_t kRetprobeBit = 1;

// The file offset of a function's first instruction, where a uprobe goes; 0 when it is not found.
uint64_t FunctionOffset(const std::string &path, const std::string &symbol)
{
	std::ifstream file(path, std::ios::binary);
	// The whole file is read into memory. An unreadable file gives an empty image, which the size
	// check turns into 0.
	const std::vector<char> image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
	if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0 ||
	    image[EI_CLASS] != ELFCLASS64)
		return 0;
	// True when the byte range [offset, offset + size) lies inside the image.
	auto at = [&](uint64_t offset, uint64_t size) { return offset + size <= image.size(); };
	const auto *elf = reinterpret_cast<const Elf64_Ehdr *>(image.data());
	// Both header tables must lie wholly in the image before they are indexed.
	if (!at(elf->e_shoff, uint64_t(elf->e_shnum) * sizeof(Elf64_Shdr)) ||
	    !at(elf->e_phoff, uint64_t(elf->e_phnum) * sizeof(Elf64_Phdr)))
		return 0;
	const auto *sections = reinterpret_cast<const Elf64_Shdr *>(image.data() + elf->e_shoff);
	uint64_t address = 0;
	// Static and dynamic symbol tables are searched in section order, and the search stops at the
	// first table that holds a match.
	for (int i = 0; i < elf->e_shnum && !address; ++i) {
		const Elf64_Shdr &table = sections[i];
		// sh_link names the table's string section, and an index past the section count is skipped
		// rather than read.
		if ((table.sh_type != SHT_SYMTAB && table.sh_type != SHT_DYNSYM) || table.sh_link >= elf->e_shnum)
			continue;
		const Elf64_Shdr &names = sections[table.sh_link];
		if (!at(table.sh_offset, table.sh_size) || !at(names.sh_offset, names.sh_size))
			continue;
		const auto *symbols = reinterpret_cast<const Elf64_Sym *>(image.data() + table.sh_offset);
		// Only defined functions (non-zero value) whose name offset lies inside the string section
		// are compared, and the first match wins.
		for (size_t s = 0; s < table.sh_size / sizeof(Elf64_Sym); ++s)
			if (ELF64_ST_TYPE(symbols[s].st_info) == STT_FUNC && symbols[s].st_value &&
			    symbols[s].st_name < names.sh_size &&
			    symbol == std::string(image.data() + names.sh_offset + symbols[s].st_name)) {
				address = symbols[s].st_value;
				break;
			}
	}
	// The symbol value is a virtual address, and the PT_LOAD segment whose file-backed part holds
	// it gives the file offset. For example, address 0x1140 in a segment with p_vaddr 0x1000 and
	// p_offset 0x400 gives 0x540.
	const auto *segments = reinterpret_cast<const Elf64_Phdr *>(image.data() + elf->e_phoff);
	for (int i = 0; address && i < elf->e_phnum; ++i)
		if (segments[i].p_type == PT_LOAD && address >= segments[i].p_vaddr &&
		    address < segments[i].p_vaddr + segments[i].p_filesz)
			return address - segments[i].p_vaddr + segments[i].p_offset;
	// Also reached when no symbol matched or no segment covers the address.
	return 0;
}

// A CLOCK_MONOTONIC time as the system clock shows it now.
std::chrono::system_clock::time_point RealtimeOf(uint64_t monotonicNs)
{
	timespec monotonic{}, real{};
	clock_gettime(CLOCK_MONOTONIC, &monotonic);
	clock_gettime(CLOCK_REALTIME, &real);
	auto ns = [](const timespec &t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
	// The sample's age is subtracted from the realtime clock now. With monotonic now at 100 s, a
	// sample at 98 s and realtime now at 1000 s, the result is 998 s. A step of the system clock
	// since the sample moves the result with it.
	const int64_t realNs = ns(real) - (ns(monotonic) - int64_t(monotonicNs));
	return std::chrono::system_clock::time_point(
	    std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(realNs)));
}

} // namespace

UprobeClock::~UprobeClock()
{
	// Each resource is released only if Attach got it: m_ring stays null and m_fd stays -1 until
	// its step succeeds.
	if (m_ring)
		munmap(m_ring, m_ringSize);
	if (m_fd >= 0)
		close(m_fd);
}

bool UprobeClock::Attach(const std::string &program, const std::string &symbol, pid_t pid, bool onReturn)
{
	int type = 0;
	// Without the uprobe source there is no type to open, so Attach stops before reading the
	// program.
	if (!(std::ifstream(kUprobeType) >> type)) {
		m_why = std::string("no uprobe event source (") + kUprobeType + ")";
		return false;
	}
	const uint64_t offset = FunctionOffset(program, symbol);
	if (!offset) {
		m_why = symbol + " not found in " + program;
		return false;
	}
	perf_event_attr attr{};
	attr.size = sizeof attr;
	attr.type = uint32_t(type);
	// The kernel reads the path through this pointer, so program must stay alive until
	// perf_event_open returns.
	attr.config1 = reinterpret_cast<uint64_t>(program.c_str()); // the uprobe's path
	attr.config2 = offset;
	attr.config = onReturn ? kRetprobeBit : 0;
	// Every hit is sampled and each sample wakes readers, so the very first entry is recorded.
	attr.sample_period = 1;
	attr.sample_type = PERF_SAMPLE_TIME;
	attr.use_clockid = 1;
	attr.clockid = CLOCK_MONOTONIC; // the uprobe source takes no clock that is unsafe in NMI context
	attr.wakeup_events = 1;
	// pid with cpu -1 follows that one process on whichever CPU it runs. On failure m_fd stays
	// negative for the destructor.
	m_fd = int(syscall(SYS_perf_event_open, &attr, pid, -1, -1, PERF_FLAG_FD_CLOEXEC));
	if (m_fd < 0) {
		m_why = std::string("perf_event_open: ") + std::strerror(errno);
		return false;
	}
	// One control page comes first, then the data pages. perf requires the data part to be a power
	// of two pages.
	m_ringSize = (1 + kDataPages) * size_t(sysconf(_SC_PAGESIZE));
	// A writable mapping makes the kernel honour data_tail, which is never moved. Once the data
	// page is full, later records are dropped rather than written over the first.
	m_ring = mmap(nullptr, m_ringSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
	if (m_ring == MAP_FAILED) {
		// Reset so the destructor does not unmap MAP_FAILED. m_fd stays open until destruction.
		m_ring = nullptr;
		m_why = std::string("mmap: ") + std::strerror(errno);
		return false;
	}
	return true;
}

std::optional<std::chrono::system_clock::time_point> UprobeClock::FirstEntry() const
{
	if (!m_ring)
		return std::nullopt;
	const auto *control = static_cast<const perf_event_mmap_page *>(m_ring);
	// Acquire ordering makes the records written before head visible before they are read.
	const uint64_t head = __atomic_load_n(&control->data_head, __ATOMIC_ACQUIRE);
	const char *data = static_cast<const char *>(m_ring) + control->data_offset;
	// The ring is never consumed: the first records stay where they were written.
	for (uint64_t at = 0; at + sizeof(perf_event_header) <= head && at < control->data_size;) {
		const auto *record = reinterpret_cast<const perf_event_header *>(data + at);
		// A zero size would never advance the walk, so it ends it.
		if (record->size == 0)
			break;
		// PERF_SAMPLE_TIME is the only sample field, so a sample's body is the u64 time right
		// after the header. Other record types are stepped over by their size.
		if (record->type == PERF_RECORD_SAMPLE && at + sizeof(perf_event_header) + sizeof(uint64_t) <= head) {
			uint64_t nanoseconds = 0;
			std::memcpy(&nanoseconds, data + at + sizeof(perf_event_header), sizeof nanoseconds);
			return RealtimeOf(nanoseconds);
		}
		at += record->size;
	}
	return std::nullopt;
}
