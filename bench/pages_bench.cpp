// The return view's print file: every page offered for one declarant of the generated set of 998
// (the one with the most pages), written to VISTLVIE.TXT as "00" in printer mode writes it
// (captions read from the screen-text table, the declarant's records read, every field positioned
// through the output device), against one fwrite of the same bytes to a file. The summary at the
// end prints both figures and their ratio. Not a test: nothing here asserts a time.
//
//   build-dir/bench/pages_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "generated_program.h"
#include "summary.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ui/context.h"
#include "ui/tables.h"
#include "start/tlv.h"
#include "model/declarant.h"
#include "return/view.h"
#include "runtime/console/console.h"
#include "runtime/device/device.h"
#include "runtime/platform/platform.h"
#include "tools/gen/gen.h"

using namespace tlv;

namespace {

std::string g_dir;                       // the program directory of the generated set
std::vector<const ViewEntry*> g_pages;   // the pages offered for the declarant
ViewMenu g_menu;
std::string g_bytes;                     // the print file as the view writes it

// The print file of every offered page, as "00" writes it (without the viewer).
void write_print_file() {
    view_begin(ViewTarget::File, kReturnPrintFile);
    for (size_t i = 0; i < g_pages.size(); ++i) {
        if (i > 0) view_page_break();
        view_page_header("TODAS LAS PAGINAS");
        view_output().page = g_pages[i]->key;
        g_pages[i]->page();
    }
    view_page_break();
    SET_PRINTER_TO("");
    SET_DEVICE(OutDevice::Screen);
}

void BM_PrintFileAllPages(benchmark::State& st) {
    for (auto _ : st) write_print_file();
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * g_bytes.size()));
}

void BM_FwriteSameBytes(benchmark::State& st) {
    const std::string path = g_dir + "/FWRITE.TXT";
    for (auto _ : st) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(g_bytes.data(), 1, g_bytes.size(), f);
        std::fclose(f);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * g_bytes.size()));
}

BENCHMARK(BM_PrintFileAllPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMicrosecond);


std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    bench::GeneratedProgram g;
    if (!bench::start_generated_program("pages_bench", g)) return 1;
    g_dir = g.dir;
    const gen::Result& res = g.set;
    // The declarant with the most pages offered.
    int best = 0;
    size_t most = 0;
    for (int n : res.numbers) {
        model::load_declarant(db(), n, prog().D);
        const ViewMenu m = return_view_menu();
        size_t offered = 0;
        for (const ViewEntry& e : m.pages)
            if (!e.offered || e.offered()) ++offered;
        if (offered > most) most = offered, best = n;
    }
    Program& p = prog();
    model::load_declarant(db(), best, p.D);
    p.MNUMERO = best;
    p.MOPCION = "3";
    g_menu = return_view_menu();
    for (const ViewEntry& e : g_menu.pages)
        if (!e.offered || e.offered()) g_pages.push_back(&e);
    write_print_file();
    g_bytes = read_file(g_dir + "/" + kReturnPrintFile);
    std::printf("declarant %d of %zu: %zu pages, print file of %zu bytes\n", best, res.numbers.size(), g_pages.size(),
                g_bytes.size());

    bench::Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);

    std::printf("\nSummary: figure / baseline measured in this run = ratio\n");
    bench::ratio_line("print file of all pages / one fwrite of the same bytes", c.of("BM_PrintFileAllPages"),
                      c.of("BM_FwriteSameBytes"));
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) > 0) std::printf("load average during the run: %.2f (on %u cores)\n", load[0], std::thread::hardware_concurrency());
    bench::stop_generated_program(g);
    benchmark::Shutdown();
    return 0;
}
