// The boot failure report.
#include "app/BootReport.h"

#include <cstdio>

namespace velmora {

std::string BuildBootFailureReport(const CBootState& state, const std::function<bool(const std::string&)>& canOpen) {
    std::string report = "起動スクリプトの読み込みに失敗しました。\n\nパックファイルパス: " + state.mainArchive;
    // Each path line ends in <OK> or <NG>, by whether canOpen opens that path.
    report += canOpen(state.mainArchive) ? " <OK>" : " <NG>";
    report += "\nパッチファイル状況: ";
    // Probes all thousand patch suffixes, .000 to .999, and lists the numbers that open, each
    // followed by a space; for n = 7 the path probed is the archive path plus ".007".
    for (int n = 0; n <= 999; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, ".%03d", n);
        if (canOpen(state.mainArchive + suffix))
            report += std::to_string(n) + " ";
    }
    report += "\nホームディレクトリ: " + state.gameDataPath + "\nセーブディレクトリ: " + state.saveDataPath +
              "\n起動スクリプトパス: " + state.boot + "\n";
    return report;
}

} // namespace velmora
