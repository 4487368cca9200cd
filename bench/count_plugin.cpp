// A qemu TCG plugin that counts the instructions the guest executes, phase by
// phase. A phase starts with a write to descriptor -1 and ends with one to
// descriptor -2, the byte count naming the phase (bench/tick_bench.cpp); at
// each end it writes "INDEX INSTRUCTIONS" to the file of its out= argument.
//
//   qemu-arm -plugin count-plugin.so,out=COUNTS PROGRAM
//
// Debian 12's qemu 7.2 runs plugins of API version 1 but ships no header for
// them: these are the few declarations of that API this plugin uses, as qemu
// 7.2's include/qemu/qemu-plugin.h declares them.
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {

typedef std::uint64_t qemu_plugin_id_t;
struct qemu_info_t;
struct qemu_plugin_tb;
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };

typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, qemu_plugin_tb* tb);
typedef void (*qemu_plugin_vcpu_syscall_cb_t)(qemu_plugin_id_t id, unsigned int vcpu_index,
                                              std::int64_t num, std::uint64_t a1, std::uint64_t a2,
                                              std::uint64_t a3, std::uint64_t a4, std::uint64_t a5,
                                              std::uint64_t a6, std::uint64_t a7, std::uint64_t a8);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
std::size_t qemu_plugin_tb_n_insns(const qemu_plugin_tb* tb);
void qemu_plugin_register_vcpu_tb_exec_inline(qemu_plugin_tb* tb, qemu_plugin_op op, void* ptr,
                                              std::uint64_t imm);
void qemu_plugin_register_vcpu_syscall_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_syscall_cb_t cb);

__attribute__((visibility("default"))) extern const int qemu_plugin_version;
__attribute__((visibility("default"))) int
qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc, char** argv);
}

namespace {

// The guest's system call numbers for write: ARM's old ABI adds 0x900000.
constexpr std::int64_t WRITE = 4, OLD_ABI_WRITE = 0x900004;
constexpr std::uint32_t PHASE_START = 0xFFFFFFFFu, PHASE_END = 0xFFFFFFFEu;

// Executed instructions so far; every translated block adds its own count
// each time it runs, inline, without a call out of the generated code.
std::uint64_t executed;
std::uint64_t startedAt;
std::FILE* out;

void OnTranslated(qemu_plugin_id_t, qemu_plugin_tb* tb)
{
    qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &executed,
                                             qemu_plugin_tb_n_insns(tb));
}

void OnSystemCall(qemu_plugin_id_t, unsigned int, std::int64_t number, std::uint64_t descriptor,
                  std::uint64_t, std::uint64_t phase, std::uint64_t, std::uint64_t, std::uint64_t,
                  std::uint64_t, std::uint64_t)
{
    if (number != WRITE && number != OLD_ABI_WRITE)
        return;
    if (static_cast<std::uint32_t>(descriptor) == PHASE_START) {
        startedAt = executed;
    } else if (static_cast<std::uint32_t>(descriptor) == PHASE_END) {
        std::fprintf(out, "%u %llu\n", static_cast<unsigned>(phase),
                     static_cast<unsigned long long>(executed - startedAt));
        std::fflush(out);
    }
}

}  // namespace

extern "C" {

const int qemu_plugin_version = 1;

int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t*, int argc, char** argv)
{
    out = stdout;
    for (int i = 0; i < argc; ++i)
        if (std::strncmp(argv[i], "out=", 4) == 0)
            out = std::fopen(argv[i] + 4, "w");
    if (!out)
        return -1;
    qemu_plugin_register_vcpu_tb_trans_cb(id, OnTranslated);
    qemu_plugin_register_vcpu_syscall_cb(id, OnSystemCall);
    return 0;
}
}
