// The texts of the save-file problems.
#include "save/SaveProblem.h"

namespace velmora {

// Japanese text for the game's log; each case matches one in SaveErrorToolText, and kNone or a
// value outside the enumerators gives an empty string.
std::string SaveErrorLogText(const CSaveError& error) {
    const std::string value = std::to_string(error.value);
    switch (error.problem) {
    case ESaveProblem::kNone:
        return {};
    case ESaveProblem::kMissing:
        // The detail is added in brackets only when it is not empty.
        return "ファイルを開けません" + (error.detail.empty() ? "" : "（" + error.detail + "）");
    case ESaveProblem::kTooShort:
        return "ファイルが短すぎます（" + value + " バイト）";
    case ESaveProblem::kBadMagic:
        return "BOW で始まっていません";
    case ESaveProblem::kBadKind:
        return "種類 " + value + " は不明です";
    case ESaveProblem::kBadVersion:
        // The range shown matches kSaveOldestVersion and kSaveNewestReadable.
        return "バージョン " + value + " は読み込めません（1000〜1099）";
    case ESaveProblem::kBadLength:
        return "記録された展開後の長さ " + value + " はありえない値です";
    case ESaveProblem::kBadCompression:
        return "圧縮データが壊れているか途中で終わっています";
    case ESaveProblem::kLengthMismatch:
        return "展開後の長さが記録された " + value + " バイトと一致しません";
    case ESaveProblem::kBadTable:
        return "データの索引が壊れています";
    case ESaveProblem::kMemberTooShort:
        return "キー " + std::to_string(error.key) + " の値がデータの終わりを越えています";
    case ESaveProblem::kWrongKind:
        // For a wrong kind, value holds the kind byte found and key the kind expected, both shown
        // as characters, e.g. value 'G' and key 'S'.
        return std::string("種類 ") + char(error.value) + " のファイルです（" + char(error.key) + " のはずです）";
    case ESaveProblem::kWriteFailed:
        return "書き込みに失敗しました（" + error.detail + "）";
    }
    return {};
}

// English text for command-line tools, case for case the same content as SaveErrorLogText.
std::string SaveErrorToolText(const CSaveError& error) {
    const std::string value = std::to_string(error.value);
    switch (error.problem) {
    case ESaveProblem::kNone:
        return {};
    case ESaveProblem::kMissing:
        return "cannot open the file" + (error.detail.empty() ? "" : " (" + error.detail + ")");
    case ESaveProblem::kTooShort:
        return "file too short (" + value + " bytes)";
    case ESaveProblem::kBadMagic:
        return "does not start with BOW";
    case ESaveProblem::kBadKind:
        return "unknown kind " + value;
    case ESaveProblem::kBadVersion:
        return "version " + value + " is not readable (1000-1099)";
    case ESaveProblem::kBadLength:
        return "stored stream length " + value + " is impossible";
    case ESaveProblem::kBadCompression:
        return "compressed data is damaged or ends early";
    case ESaveProblem::kLengthMismatch:
        return "stream length differs from the stored " + value + " bytes";
    case ESaveProblem::kBadTable:
        return "the stream's key table is damaged";
    case ESaveProblem::kMemberTooShort:
        // This case reads the key of the error, not its value.
        return "the member with key " + std::to_string(error.key) + " runs past the end of the stream";
    case ESaveProblem::kWrongKind:
        return std::string("a file of kind ") + char(error.value) + " where kind " + char(error.key) + " belongs";
    case ESaveProblem::kWriteFailed:
        return "write failed (" + error.detail + ")";
    }
    return {};
}

} // namespace velmora
