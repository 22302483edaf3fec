// The return pages of every declarant of the generated set of 998 as PDFs (every page offered, as
// "00" in printer mode prints them with MMEMPDF "+": the printer's bytes to the sheets file, the
// sheets drawn by cairo into RENTAnnn.PDF, replaced whole), against writing the print file
// VISTLVIE.TXT of the same pages for every declarant. A third figure, the printer's bytes alone,
// shows what the drawing costs. The summary prints the figures and their ratios. Not a test:
// nothing here asserts a time.
//
//   build-dir/bench/pdf_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "generated_program.h"
#include "summary.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/context.h"
#include "ui/pdf_output.h"
#include "ui/tables.h"
#include "start/tlv.h"
#include "model/declarant.h"
#include "return/view.h"
#include "runtime/console/console.h"
#include "runtime/device/device.h"
#include "runtime/pdf/pdf.h"
#include "runtime/platform/platform.h"
#include "tools/gen/gen.h"

using namespace tlv;

namespace {

std::string g_dir;              // the program directory of the generated set
std::vector<int> g_numbers;     // the declarants
size_t g_pages = 0, g_sheets = 0, g_pdf_bytes = 0;

enum class Kind { PrintFile, Sheets, Pdf };

// Every offered page of one declarant to the print file, or to the printer's sheets file (and then
// the PDF).
void one_declarant(int n, Kind kind) {
    Program& p = prog();
    model::load_declarant(db(), n, p.D);
    p.MNUMERO = n;
    const ViewMenu m = return_view_menu();
    std::vector<const ViewEntry*> pages;
    for (const ViewEntry& e : m.pages)
        if (!e.offered || e.offered()) pages.push_back(&e);
    const std::string pdf = pdf_name(kReturnPdfPrefix, n);
    const std::string sheets = pdf_sheets_file(pdf);
    if (kind == Kind::PrintFile)
        view_begin(ViewTarget::File, kReturnPrintFile);
    else
        view_begin(ViewTarget::Printer, kReturnPrintFile, sheets);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) view_page_break();
        view_page_header("TODAS LAS PAGINAS");
        view_output().page = pages[i]->key;
        pages[i]->page();
    }
    view_page_break();
    SET_PRINTER_TO("");
    SET_DEVICE(OutDevice::Screen);
    g_pages += pages.size();
    if (kind != Kind::Pdf) return;
    const std::string host = platform::resolve(sheets);
    std::string bytes;
    platform::read_regular_file(host, bytes);
    ::unlink(host.c_str());
    const std::vector<pdf::Sheet> s = pdf::sheets_of(bytes, static_cast<int>(p.MLONG));
    g_sheets += s.size();
    const std::string out = platform::resolve(pdf);
    if (!pdf::write_file(out, s, view_output().MNOMBREVIS)) std::fprintf(stderr, "pdf_bench: %s not written\n", pdf.c_str());
    g_pdf_bytes += std::filesystem::file_size(out);
}

void run_all(benchmark::State& st, Kind kind) {
    for (auto _ : st) {
        g_pages = g_sheets = g_pdf_bytes = 0;
        for (int n : g_numbers) one_declarant(n, kind);
    }
    st.counters["declarants"] = static_cast<double>(g_numbers.size());
    st.counters["pages"] = static_cast<double>(g_pages);
    if (kind == Kind::Pdf) {
        st.counters["sheets"] = static_cast<double>(g_sheets);
        st.counters["pdf_MB"] = static_cast<double>(g_pdf_bytes) / 1e6;
    }
}

void BM_PrintFilesAllDeclarants(benchmark::State& st) { run_all(st, Kind::PrintFile); }
void BM_PrinterBytesAllDeclarants(benchmark::State& st) { run_all(st, Kind::Sheets); }
void BM_PdfsAllDeclarants(benchmark::State& st) { run_all(st, Kind::Pdf); }

BENCHMARK(BM_PrintFilesAllDeclarants)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_PrinterBytesAllDeclarants)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_PdfsAllDeclarants)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string why;
    if (!pdf::available(&why)) {
        std::fprintf(stderr, "pdf_bench: %s\n", why.c_str());
        return 1;
    }

    bench::GeneratedProgram g;
    if (!bench::start_generated_program("pdf_bench", g)) return 1;
    g_dir = g.dir;
    const gen::Result& res = g.set;
    g_numbers = res.numbers;
    prog().MOPCION = "3";
    std::printf("%zu declarants, page length %d lines\n", g_numbers.size(), static_cast<int>(prog().MLONG));

    bench::Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);

    std::printf("\nSummary: figure / baseline measured in this run = ratio\n");
    bench::ratio_line("PDFs of all / print files of all", c.of("BM_PdfsAllDeclarants"), c.of("BM_PrintFilesAllDeclarants"));
    bench::ratio_line("printer bytes of all / print files of all", c.of("BM_PrinterBytesAllDeclarants"),
                      c.of("BM_PrintFilesAllDeclarants"));
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) > 0) std::printf("load average during the run: %.2f (on %u cores)\n", load[0], std::thread::hardware_concurrency());
    bench::stop_generated_program(g);
    benchmark::Shutdown();
    return 0;
}
