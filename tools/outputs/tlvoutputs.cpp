// tlvoutputs OUTDIR [N] [SEED]: writes every output of a generated set of N declarants (default
// 998, seed 1) into OUTDIR, so that two builds of the program can be compared byte for byte
// (`diff -r`) before and after a change that must keep the outputs as they are.
//
// OUTDIR/filing/NNN.E and NNN.P   the filing file of each variant, or NNN.E.refused with the
//                                 refusal (code page 850) when the pre-filing check refuses it
// OUTDIR/return/NNN.TXT           the return view's print file of every offered page
// OUTDIR/accounts/NNN.TXT         the accounts view's print file of every offered page
// OUTDIR/xml/NNN.XML              the XML accounts file
// OUTDIR/listings/LISTn.TXT       the four listings of every declarant, as written to file
//
// The date is fixed (15-07-2020) so that outputs do not depend on the day of the run. The
// generated data directory is made in a temporary folder with the shipped files of this build.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "accounts/view.h"
#include "accounts/xml.h"
#include "admin/listings.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "start/tlv.h"
#include "model/declarant.h"
#include "model/view.h"
#include "return/filing.h"
#include "return/view.h"
#include "pages/visso.h"
#include "runtime/console/console.h"
#include "runtime/device/device.h"
#include "runtime/platform/platform.h"
#include "tools/gen/gen.h"

namespace fs = std::filesystem;
using namespace tlv;

namespace {

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    if (!out) {
        std::fprintf(stderr, "tlvoutputs: cannot write %s\n", p.c_str());
        std::exit(1);
    }
}

// Every offered page of a view into its print file, as the "all pages" answer writes it on a
// file printer, and the file's bytes.
std::string print_all(const ViewMenu& m, const std::string& program_dir) {
    std::vector<const ViewEntry*> run;
    for (const ViewEntry& e : m.pages)
        if (!e.offered || e.offered()) run.push_back(&e);
    const fs::path file = fs::path(program_dir) / m.print_file;
    fs::remove(file);
    if (!view_begin(ViewTarget::File, m.print_file)) {
        std::fprintf(stderr, "tlvoutputs: cannot create %s\n", m.print_file.c_str());
        std::exit(1);
    }
    for (size_t i = 0; i < run.size(); ++i) {
        if (i > 0) view_page_break();
        view_page_header(m.all_headed_by_key ? "PAGINA " + run[i]->key : "TODAS LAS PAGINAS");
        view_output().page = run[i]->key;
        run[i]->page();
    }
    view_page_break();
    SET_PRINTER_TO("");
    SET_DEVICE(OutDevice::Screen);
    return read_file(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: tlvoutputs OUTDIR [N] [SEED]\n");
        return 2;
    }
    const fs::path out = argv[1];
    gen::Options opt;
    if (argc > 2) opt.declarants = std::atoi(argv[2]);
    if (argc > 3) opt.seed = std::strtoull(argv[3], nullptr, 10);
    if (opt.declarants < 1 || opt.declarants > 998) {
        std::fprintf(stderr, "tlvoutputs: N must be 1 to 998\n");
        return 2;
    }
    for (const char* sub : {"filing", "return", "accounts", "xml", "listings"}) fs::create_directories(out / sub);

    const fs::path dist = fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path() / "dist";
    char tmpl[] = "/tmp/tlvoutputs_XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string root = tmpl;
    const std::string dir = root + "/TLVI19";
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(dist)) fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
    opt.texto_source = (dist / "TLVTEXTO.DBF").string();
    gen::Result res;
    std::string err;
    if (!gen::generate(dir, opt, &res, err)) {
        std::fprintf(stderr, "tlvoutputs: %s\n", err.c_str());
        return 1;
    }
    platform::set_program_dir(dir);
    platform::set_headless(true);
    console().set_backend(std::make_unique<MemoryBackend>());
    if (!STARTUP(false)) {
        std::fprintf(stderr, "tlvoutputs: the program did not start\n");
        return 1;
    }
    Program& p = prog();
    const Date today = Date::from_ymd(2020, 7, 15);
    p.MFECHA = today;
    p.MMEM.set_text("MMEMIMPWIN", "+");
    const accounts::Presenter presenter = accounts::presenter_of(p.MMEM);

    for (int n : res.numbers) {
        char num[8];
        std::snprintf(num, sizeof num, "%03d", n);
        model::load_declarant(db(), n, p.D);
        const model::DeclarantView v(db(), n, p.D);
        p.MNUMERO = n;
        p.MNOMBRE = v.empre(model::empre::NOMBRE);
        p.MPERINI = v.empre_date(model::empre::PERINI);
        p.MPERFIN = v.empre_date(model::empre::PERFIN);

        for (const char* variant : {"E", "P"}) {
            filing::Options o;
            o.variant = variant;
            o.disco = filing::file_name(n);
            o.today = today;
            const filing::Composed f = filing::compose(v, o);
            if (f.ok())
                write_file(out / "filing" / (std::string(num) + "." + variant), f.bytes);
            else
                write_file(out / "filing" / (std::string(num) + "." + variant + ".refused"), f.refusal + "\n");
        }

        p.MOPCION = "3";
        p.MDEPODIGI = "1";
        write_file(out / "return" / (std::string(num) + ".TXT"), print_all(return_view_menu(), dir));
        write_file(out / "accounts" / (std::string(num) + ".TXT"), print_all(accounts_view_menu(), dir));

        const accounts::XmlSource src{v, presenter};
        write_file(out / "xml" / (std::string(num) + ".XML"), accounts::accounts_document(src).bytes());
    }

    for (char option = '1'; option <= '4'; ++option) {
        const Listing* l = listing_of(std::string(1, option));
        fs::remove(fs::path(dir) / kListingFile);
        if (!print_listing(*l, 0, 999, true)) {
            std::fprintf(stderr, "tlvoutputs: listing %c not written\n", option);
            return 1;
        }
        write_file(out / "listings" / (std::string("LIST") + option + ".TXT"), read_file(fs::path(dir) / kListingFile));
    }

    close_tables();
    console().set_backend(nullptr);
    fs::remove_all(root);
    std::printf("tlvoutputs: %zu declarants written to %s\n", res.numbers.size(), out.c_str());
    return 0;
}
