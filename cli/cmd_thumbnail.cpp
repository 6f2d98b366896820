// thumbnail: the desktop's cached thumbnails of files, made or refreshed where needed.
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/progress.h"
#include "core/parallel_reads.h"
#include "core/thumbnail_cache.h"
#include "ui/thumbnailer.h"

namespace kavelora::cli {

int cmdThumbnail(const Args& given) {
    Args files;
    bool large = false;
    bool optionsEnd = false;
    for (const std::string& arg : given) {
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg == "--help") {
            std::fputs("Usage: kavelora-cli thumbnail [--large] FILE...\n"
                       "Makes or refreshes each FILE's thumbnail in $XDG_CACHE_HOME/thumbnails/normal (128 pixels)\n"
                       "or, with --large, large (256 pixels), and prints PATH, a tab and the thumbnail's path.\n",
                       stdout);
            return 0;
        } else if (!optionsEnd && arg == "--large") {
            large = true;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            return usageError("thumbnail: unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) return usageError("thumbnail needs at least one FILE");
    const std::string cache = thumbnailCacheFolder();
    if (cache.empty()) return usageError("thumbnail: neither XDG_CACHE_HOME nor HOME is set");
    const ThumbnailSize size = large ? ThumbnailSize::Large : ThumbnailSize::Normal;

    // Qt's image plugins belong to an application object and are loaded here, on this thread: loaded
    // first by the worker threads, they would be torn down at exit after those threads are gone.
    static int argc = 1;
    static char name[] = "kavelora-cli";
    static char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QImageReader::supportedImageFormats();

    // The thumbnails are made with several files in flight; the lines come out in argument order.
    int status = 0;
    forEachInOrder<ThumbnailOutcome>(
        files.size(),
        [&](std::size_t i) { return thumbnailFor(QFile::decodeName(QByteArray::fromStdString(files[i])), size, cache, false); },
        [&](std::size_t i, ThumbnailOutcome&& outcome) {
            if (outcome.path.isEmpty()) {
                clearProgressLine();
                std::cerr << "kavelora-cli: cannot make a thumbnail of " << files[i] << ": "
                          << outcome.error.toStdString() << "\n";
                status = 1;
                return;
            }
            std::printf("%s\t%s\n", files[i].c_str(), QFile::encodeName(outcome.path).constData());
        });
    return status;
}

}  // namespace kavelora::cli
