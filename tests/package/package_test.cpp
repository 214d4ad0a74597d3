// The installed and the packaged runvex: `cmake --install` puts the programs,
// man pages, completions and documents where a Linux user looks for them,
// the tree still works after it is moved, and the Debian package holds the
// same tree, names its libraries as dependencies and runs an application.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace vex::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kShowsItsCommandLine =
    ".string c\n"
    "    let command(), s:c\n"
    "    print.semi #\"[\"\n"
    "    print.semi s:c\n"
    "    print #\"]\"\n"
    "    end\n";

// What every installed tree holds, relative to its prefix.
const std::vector<std::string> kInstalledFiles = {
    "bin/runvex",
    "bin/vexasm",
    "share/man/man1/runvex.1.gz",
    "share/man/man1/vexasm.1.gz",
    "share/bash-completion/completions/runvex",
    "share/bash-completion/completions/vexasm",
    "share/doc/runvex/README.md",
    "share/doc/runvex/assembly-language.md",
    "share/doc/runvex/examples/demo.vas",
    "share/doc/runvex/user-guide.md",
    "share/doc/runvex/images/demo.png",
    "share/doc/runvex/graphics-demo.png",
};

class Installed : public ::testing::Test {
protected:
    void SetUp() override { root_ = fs::canonical(make_temp_dir()).string(); }

    // Assembles the test program with `bin`'s vexasm into root/apps/APP and
    // starts it from another folder with only `bin` and the system on PATH.
    void expect_application_runs(const std::string& bin) {
        fs::create_directories(root_ + "/apps");
        fs::create_directories(root_ + "/elsewhere");
        write_file(root_ + "/prog.vas", kShowsItsCommandLine);
        const ProcessResult built = run_process(shell_quote(bin + "/vexasm") + " " + shell_quote(root_ + "/prog.vas") +
                                                " -o " + shell_quote(root_ + "/apps/APP"));
        ASSERT_EQ(built.exit_status, 0) << built.err;
        const ProcessResult r =
            run_process("cd " + shell_quote(root_ + "/elsewhere") + " && PATH=" + shell_quote(bin + ":/usr/bin:/bin") +
                        " ../apps/APP one two </dev/null");
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "[one two ]") << r.out << r.err;
    }

    std::string root_;
};

TEST_F(Installed, TheInstallTargetFillsThePrefixAndTheTreeMayMove) {
    const std::string prefix = root_ + "/prefix";
    const ProcessResult install = run_process(std::string(VEX_CMAKE) + " --install " + shell_quote(VEX_BINARY_DIR) +
                                              " --prefix " + shell_quote(prefix));
    ASSERT_EQ(install.exit_status, 0) << install.out << install.err;
    for (const std::string& file : kInstalledFiles) EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;

    // The man page is the source page, compressed.
    const ProcessResult page = run_process("gzip -dc " + shell_quote(prefix + "/share/man/man1/runvex.1.gz"));
    EXPECT_EQ(page.out, read_file(std::string(VEX_SOURCE_DIR) + "/docs/runvex.1"));

    fs::rename(prefix, root_ + "/moved");
    expect_application_runs(root_ + "/moved/bin");
}

// "libc6 (>= 2.34), libpng16-16 (>= 1.6.2-1)" gives libc6, libpng16-16.
std::vector<std::string> package_names(const std::string& depends) {
    std::vector<std::string> names;
    std::stringstream in(depends);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t start = item.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        names.push_back(item.substr(start, item.find_first_of(" (", start) - start));
    }
    return names;
}

TEST_F(Installed, TheDebianPackageHoldsTheTreeAndRunsAnApplication) {
    const std::string out = root_ + "/package";
    const ProcessResult made =
        run_process(std::string(VEX_CPACK) + " --config " +
                    shell_quote(std::string(VEX_BINARY_DIR) + "/CPackConfig.cmake") + " -B " + shell_quote(out));
    ASSERT_EQ(made.exit_status, 0) << made.out << made.err;
    std::string deb;
    for (const auto& entry : fs::directory_iterator(out)) {
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    }
    ASSERT_FALSE(deb.empty()) << made.out;

    EXPECT_EQ(run_process("dpkg-deb -f " + shell_quote(deb) + " Package").out, "runvex\n");
    const std::string depends = run_process("dpkg-deb -f " + shell_quote(deb) + " Depends").out;
    const std::vector<std::string> needed = package_names(depends);
    for (const char* library : {"libc6", "libpng16-16", "libstdc++6", "libsdl2-2.0-0", "libasound2"}) {
        EXPECT_NE(std::find(needed.begin(), needed.end(), library), needed.end()) << depends;
    }
    // Packed relocations need a loader the C library's symbols do not tell
    // shlibdeps about: the version need itself must be depended on.
    if (run_process("readelf -V " + shell_quote(VEX_RUNVEX) + " | grep -c GLIBC_ABI_DT_RELR").out != "0\n") {
        EXPECT_NE(depends.find("libc6 (>= 2.36)"), std::string::npos) << depends;
    }
    // Every library the runtime names, linked or loaded by itself at run time,
    // comes from a package the Debian package depends on.
    const std::string sonames =
        run_process("strings " + shell_quote(VEX_RUNVEX) + " | grep -E '^lib[A-Za-z0-9_+.-]*\\.so\\.[0-9]+$' | sort -u")
            .out;
    std::stringstream soname_lines(sonames);
    std::string soname;
    size_t libraries = 0;
    while (std::getline(soname_lines, soname)) {
        ++libraries;
        const std::string owners = run_process("dpkg -S " + shell_quote("*/" + soname)).out;
        bool depended_on = false;
        for (const std::string& name : needed) depended_on |= owners.find(name + ":") != std::string::npos;
        EXPECT_TRUE(depended_on) << soname << " comes from " << owners << "which " << depends << " lacks";
    }
    EXPECT_GE(libraries, 3u) << sonames;  // at least the C, C++ and PNG libraries

    // This machine is the Debian the package is made for: what it needs is here.
    for (const std::string& name : needed) {
        const ProcessResult status = run_process("dpkg-query -W -f='${Status}' " + shell_quote(name));
        EXPECT_EQ(status.out, "install ok installed") << name;
    }

    const std::string tree = root_ + "/tree";
    ASSERT_EQ(run_process("dpkg-deb -x " + shell_quote(deb) + " " + shell_quote(tree)).exit_status, 0);
    for (const std::string& file : kInstalledFiles) EXPECT_TRUE(fs::is_regular_file(tree + "/usr/" + file)) << file;
    expect_application_runs(tree + "/usr/bin");

    // Installed with dpkg into an empty root (which needs root's rights), and removed without a trace.
    if (::geteuid() != 0) return;
    const std::string system = root_ + "/system";
    for (const char* folder : {"/var/lib/dpkg/info", "/var/lib/dpkg/updates", "/var/lib/dpkg/triggers"}) {
        fs::create_directories(system + folder);
    }
    write_file(system + "/var/lib/dpkg/status", "");
    const std::string dpkg = "dpkg --root=" + shell_quote(system) + " --force-depends --force-script-chrootless ";
    const ProcessResult installed = run_process(dpkg + "-i " + shell_quote(deb));
    ASSERT_EQ(installed.exit_status, 0) << installed.out << installed.err;
    EXPECT_EQ(run_process(dpkg + "-s runvex | grep '^Status'").out, "Status: install ok installed\n");
    EXPECT_TRUE(fs::is_regular_file(system + "/usr/bin/runvex"));
    ASSERT_EQ(run_process(dpkg + "-r runvex").exit_status, 0);
    EXPECT_FALSE(fs::exists(system + "/usr/bin/runvex"));
    EXPECT_FALSE(fs::exists(system + "/usr/share/man/man1/runvex.1.gz"));
}

}  // namespace
}  // namespace vex::test
