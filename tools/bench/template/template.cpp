// Expanding a template page that includes itself twice, until its size bound stops it, and the
// labels of a 50,000-line assembler source found in one search; the last line is the expansion
// in milliseconds.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "KIV_SYSTEM/SFile.h"
#include "KIV_UTIL/SRegExp.h"
#include "KIV_UTIL/SStringList.h"
#include "gui/SResources.h"
#include "html/IntHtmView.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main()
{
    char folder[] = "/tmp/pendrix-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    // the served resources are recorded beside the program when it ends
    std::filesystem::create_directory(std::string(folder) + "/KIV-Resourcen");
    const SString tag = "<!!kiv_loadFromResFile=\"zweimal.htm\">";
    SFile::writeFile(SString(folder) + "/zweimal.htm", tag + tag);
    resourceArchiveMarker[10] = '0';
    globalResources.setProgramDirectory(folder);
    globalResources.init();
    globalResources.addResourcePath(folder);

    // Each pass doubles the tags: about 27,000 of them in a megabyte when the bound stops it.
    SMapStringToString params;
    SString page = tag, failure, warnings;
    Clock::time_point started = Clock::now();
    bool expanded = IntHtmView::expand(page, params, failure, warnings);
    double expansion = msSince(started);
    if (expanded || failure.find("zu gro") < 0) {
        std::fprintf(stderr, "bench_template: the size bound did not stop the page\n");
        return 1;
    }

    std::string source;
    for (int i = 0; i < 50000; ++i)
        source += i % 10 ? "\tldi r16, 0x12 ; Wert\r\n" : "marke" + std::to_string(i) + ":\r\n";
    SRegExp labels;
    labels.setPattern("%\\n([\\w]+?):%");
    started = Clock::now();
    int found;
    {
        SStringList matches;
        found = labels.findAll(SString::fromBytes(source.data(), static_cast<int>(source.size())), matches);
    }
    std::printf("labels of a 50,000-line source: %d in %.1f ms\n", found, msSince(started));
    std::printf("self-including page expanded to its bound: %.1f ms\n", expansion);
    return 0;
}
