// English for the engine's own messages.
#include "script/MessageTranslation.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace velmora {

namespace {

// Keep in step with the messages of the sources: a test finds every Japanese text there and fails when one is
// missing here. Texts written in pieces are listed piece by piece, as the sources write them.
constexpr CMessageTranslation kTranslations[] = {
    // Parser and preprocessor.
    {"if に対応する /if が見つかりません。スクリプトの終わりまでを if の中とみなします。",
     "if without a matching /if; everything up to the end of the script is taken to be inside the if"},
    {"loop に対応する /loop が見つかりません。スクリプトの終わりまでを loop の中とみなします。",
     "loop without a matching /loop; everything up to the end of the script is taken to be inside the loop"},
    {"/if に対応する if が見つかりません。", "/if without a matching if"},
    {"/loop に対応する loop が見つかりません。", "/loop without a matching loop"},
    {"else に対応する if が見つかりません。", "else without a matching if"},
    {"else の次に else がきています。", "else follows else"},
    {"else の次に elseif がきています。", "elseif follows else"},
    {"elseif に対応する if が見つかりません。", "elseif without a matching if"},
    {"未知のプリプロセッサ ", "unknown preprocessor directive "},
    {" が見つかりました。無視されます。", " found; it is ignored"},
    {"スクリプト内にラインタグを見つけましたが、", "a line tag was found in the script, but "},
    {"スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからないため、無視されます。",
     "a line tag was found in the script, but it is ignored because there is no tag settings file (tag.ini)"},
    {"タグ設定ファイルに該当のタグの設定が見つからないか、不足しているため、無視されます。",
     "the tag settings file has no or incomplete settings for this tag, so it is ignored"},
    {"&scpsupport modeパラメータが不正です。", "&scpsupport: bad mode parameter"},
    {"includeで対象のファイルが見つかりません", "the file named by include cannot be found"},
    // Engine core, flow and system tags.
    {"メモリが不足しているため、このタグを実行できませんでした。", "not enough memory to run this tag"},
    {"パラメータが不足しているか、間違っています。", "a parameter is missing or wrong"},
    {"未知のタグ、または未定義のマクロです。", "unknown tag or undefined macro"},
    {"指定された場所は見つかりません。", "the given place (file or label) cannot be found"},
    {"パラメータが不正です。", "bad parameters"},
    {"不正なパラメータです。", "bad parameter"},
    {"modeパラメータが不正です。", "bad mode parameter"},
    {"%sパラメータで指定されたファイルが見つかりません。", "the file named by the %s parameter cannot be found"},
    {"%sパラメータに対応する %sパラメータまたは %sパラメータがありません。",
     "the %s parameter needs a %s or %s parameter with it"},
    {"呼び出しの入れ子が深すぎるため、%s の %s は呼び出せません。",
     "calls are nested too deeply: cannot call %s of %s"},
    {"1フレームで %zu 個のブロックを待機なしで実行したため、このフレームを終了します。",
     "%zu blocks ran in one frame without a wait; the frame ends here"},
    {"%s にラベル leave が見つかりません。", "%s has no label leave"},
    {"%s は、この環境ではまだ利用できません。", "%s is not available here yet"},
    {"%s を読み込めませんでした。", "cannot read %s"},
    {"Lua が利用できません。", "Lua is not available"},
    {"ウィンドウがないため、実行できません。", "cannot run without a window"},
    {"ブラウザを開けませんでした。", "cannot open the browser"},
    {"デバッガとの接続機能がないため、ログは送られません。", "there is no debugger link, so the log is not sent"},
    {"デバッグサーバー機能がないため、起動できません。", "there is no debug server, so it cannot be started"},
    {"デバッグサーバーを %s のポート %u で起動できませんでした。", "the debug server could not start on %s port %u"},
    {"セーブデータが利用できないため、実行できません。", "save data is not available, so this cannot run"},
    {"デバッグ", "Debug"},
    {"debugSkipのターゲットを見つけられませんでした。lineパラメータまたはlabelパラメータを確認してください",
     "the debugSkip target cannot be found: check the line or label parameter"},
    {"デバッグスキップ後の復元に失敗しました: %s", "restoring after the debug skip failed: %s"},
    {"読み込み済みのスクリプトを全て破棄し、\n現在のスクリプトを再読み込みしました。\n",
     "Every loaded script was discarded\nand the current script was read again.\n"},
    {"スクリプトを編集した場合は、\n実行位置がずれることによって、\n",
     "If you edited the script,\nthe position may have moved, and\n"},
    {"異常な動作になることがあります。", "the game may behave oddly."},
    {"ファイルが見つかりません。", "file not found"},
    {"ファイルに書き込めません。", "cannot write the file"},
    {"ファイルを開けません", "cannot open the file"},
    {"指定されたファイルが見つかりません", "the given file cannot be found"},
    {"指定されたファイルが開けません", "the given file cannot be opened"},
    {"指定されたファイルは見つかりません。", "the given file cannot be found"},
    {"指定されたファイルは見つからないか、非対応形式です。",
     "the given file cannot be found or is of an unsupported format"},
    {"指定されたファイルは非対応形式です。", "the given file is of an unsupported format"},
    {"書き込み先ファイルが作成できません。", "cannot create the file to write"},
    {"指定されたfunctionが見つかりません", "the given function cannot be found"},
    {"getScriptBlockの引数が不正です。指定されたブロックは見つかりません",
     "bad argument to getScriptBlock: no such block"},
    {"サウンド機能がないため、待機できません。", "there is no sound, so it cannot wait for it"},
    {"動画機能がないため、待機できません。", "there is no video, so it cannot wait for it"},
    {"メッセージレイヤーがないため、待機できません。", "there is no message layer, so it cannot wait"},
    // Variables.
    {"文字列が長すぎるため、代入しませんでした（64MiBまで）。",
     "the text is too long, so it was not assigned (at most 64 MiB)"},
    {"変換元(source)の指定がありません。", "no source given"},
    {"変換先文字コード(to)の指定がありません。", "no target character code (to) given"},
    {"変換先文字コード(to)の指定が不正です。", "bad target character code (to)"},
    {"positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。",
     "position plus length is beyond the length of source"},
    {"positionパラメータまたはlengthパラメータに負の値が設定されています。", "position or length is negative"},
    {"roleパラメータが必要です。", "the role parameter is required"},
    // Layers, transitions, screenshots.
    {"画像用メモリの上限（system.ini の SURFACE_MEMORY）を超えるため、画像を用意できません。",
     "the picture cannot be made: it would exceed the memory for pictures (SURFACE_MEMORY in system.ini)"},
    {"レイヤーの階層が深すぎます（64階層まで）。", "the layer path is too deep (at most 64 levels)"},
    {"指定されたレイヤーが見つかりません。", "the given layer cannot be found"},
    {"指定されたレイヤーの親は子レイヤーを持てないレイヤー（画像、テキスト、アニメーション、動画）です。",
     "the given layer's parent cannot hold child layers (it is an image, text, animation or video layer)"},
    {"このレイヤーにはサーフェイスがありません。", "this layer has no surface"},
    {"このレイヤーはピクセル操作できません。", "this layer's pixels cannot be edited"},
    {"このアニメーションレイヤーにはサーフェイスが含まれていないフレームがあります。",
     "this animation layer has a frame without a surface"},
    {"このアニメーションレイヤーにはピクセル操作できないフレームがあります。",
     "this animation layer has a frame whose pixels cannot be edited"},
    {"この画像は別のレイヤーに economize=\"1\" で読み込まれているため、使用できません。",
     "this image is loaded by another layer with economize=\"1\", so it cannot be used"},
    {"指定されたアニメーションが見つかりません。", "the given animation cannot be found"},
    {"エクスターナルトランジション用のルール画像が読み込めません。", "cannot read the rule image of the transition"},
    {"エクスターナルトランジション用のルール画像のフォーマットがグレースケールではありません。",
     "the rule image of the transition is not greyscale"},
    {"takessタグを実行せずにsavessタグが実行されました。", "savess ran without a takess before it"},
    // Message text.
    {"このシナリオブロックは単体で一行に収まらないため無視されます。(%s)",
     "this block does not fit on one line by itself and is ignored (%s)"},
    {"メッセージレイヤーがあふれました。(%s)", "the message layer overflowed; a new page starts (%s)"},
    {"メッセージレイヤーが %s に変更されました。", "the message layer is now %s"},
    {"対になるchgmsgタグが見つかりません。現在のメッセージレイヤーは %s です。",
     "/chgmsg without a matching chgmsg; the message layer is %s"},
    {"対になるfontタグが見つかりません。", "/font without a matching font"},
    {"対になるrubyタグが見つかりません。", "/ruby without a matching ruby"},
    {"rubyタグは二重にできません。", "ruby cannot be nested"},
    // Start-up and the window.
    {"起動エラー", "Start-up error"},
    {"起動スクリプトが見つかりません。", "the boot script cannot be found"},
    {"起動スクリプトの読み込みに失敗しました。\n\nパックファイルパス: ",
     "The boot script could not be read.\n\nPack file path: "},
    {"\nパッチファイル状況: ", "\nPatch files: "},
    {"\nホームディレクトリ: ", "\nHome folder: "},
    {"\nセーブディレクトリ: ", "\nSave folder: "},
    {"\n起動スクリプトパス: ", "\nBoot script path: "},
    {"ウィンドウの生成に失敗しました。\nデスクトップ解像度が低すぎることが原因の可能性があります。",
     "The window could not be created.\nThe desktop resolution may be too low."},
    {"デスクトップ解像度が不足しているため起動できません。", "the desktop resolution is too low to start"},
    // The backlog.
    {"%s には有限の数値を指定してください。(%s)", "%s takes a finite number (%s)"},
    {"バックログのメッセージレイヤー %s は表示中の文章のレイヤーのため、バックログを開けません。",
     "the backlog cannot open: its message layer %s is the one being read"},
    {"バックログの名前が空のため、レイヤーツリーに置けません。",
     "the backlog has no name, so it cannot be put in the layer tree"},
    // Saves.
    {"セーブデータ %s を書き込めません: %s", "cannot write the save %s: %s"},
    {"セーブデータ %s を読み込めません: %s", "cannot read the save %s: %s"},
    {"セーブフォルダ: %s", "save folder: %s"},
    {"セーブフォルダ %s にも %s にも書き込めません", "cannot write to the save folder %s nor to %s"},
    {"セーブフォルダ %s に書き込めないため、%s を使います", "cannot write to the save folder %s; using %s"},
    {"%s を %s に移し、既定の値で始めます", "moved %s to %s and starting with the default values"},
    {"中断されたセーブの一時ファイル %s を削除しました", "removed %s, the temporary file of an interrupted save"},
    {"トゥイーンの途中経過が読めないため、最初から動かします。",
     "the progress of the tween cannot be read; it starts from the beginning"},
    {"ロードデータの自己修復に失敗しました file:%s index:%d", "could not repair the loaded position file:%s index:%d"},
    {"ロードデータを自己修復しました file:%s index:%d->%lu", "repaired the loaded position file:%s index:%d->%lu"},
    {"既読の記録のうち %zu 件は番号が大きすぎるため読み飛ばしました",
     "skipped %zu already-read records whose numbers are too large"},
    {"ファイルが短すぎます（", "the file is too short ("},
    {" バイト）", " bytes)"},
    {"BOW で始まっていません", "does not start with BOW"},
    {"種類 ", "kind "},
    {" は不明です", " is unknown"},
    {"バージョン ", "version "},
    {" は読み込めません（1000〜1099）", " cannot be read (1000 to 1099)"},
    {"記録された展開後の長さ ", "the recorded unpacked length "},
    {" はありえない値です", " is impossible"},
    {"圧縮データが壊れているか途中で終わっています", "the compressed data is broken or cut short"},
    {"展開後の長さが記録された ", "the unpacked length does not match the recorded "},
    {" バイトと一致しません", " bytes"},
    {"データの索引が壊れています", "the data's index is broken"},
    {"キー ", "key "},
    {" の値がデータの終わりを越えています", "'s value runs past the end of the data"},
    {" のファイルです（", " file ("},
    {" のはずです）", " expected)"},
    {"書き込みに失敗しました（", "writing failed ("},
    // Lua, network.
    {"の引数が不正です", ": bad argument"},
    {"<method>の引数が不正です", "<method>: bad argument"},
    {"サーバへの接続に失敗しました", "cannot connect to the server"},
    {"サーバとの通信に失敗しました", "the exchange with the server failed"},
    {"サーバとの通信中に問題が発生しました", "a problem arose while talking to the server"},
    {"サーバからの受信に失敗しました", "receiving from the server failed"},
    {"サーバからの応答がタイムアウトしました", "the server did not answer in time"},
    {"ドメインが見つからないか、不正なURLです", "the domain cannot be found or the URL is bad"},
    {"アップロード中にサーバが不正な応答を返しました", "the server answered wrongly during the upload"},
    {"情報取得中にサーバが不正な応答を返しました", "the server answered wrongly while fetching information"},
    // Not messages: characters the layout treats specially, and a font name.
    {"、", ""},
    {"。", ""},
    {"「", ""},
    {"」", ""},
    {"『", ""},
    {"』", ""},
    {"【", ""},
    {"】", ""},
    {"〔", ""},
    {"〕", ""},
    {"・", ""},
    {"！", ""},
    {"（", ""},
    {"）", ""},
    {"，", ""},
    {"．", ""},
    {"：", ""},
    {"；", ""},
    {"？", ""},
    {"［", ""},
    {"］", ""},
    {"｛", ""},
    {"｝", ""},
    {"ＭＳ ゴシック", ""},
};

// The literal pieces of a printf format and the number of conversions between them.
std::vector<std::string_view> Pieces(std::string_view format) {
    // Splits the format at each %s, %d or %u, allowing any run of z or l between the % and the
    // letter (as in %zu and %lu). There are always one more pieces than conversions. For example,
    // "cannot call %s of %s" becomes "cannot call ", " of " and "".
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A % that ends the text is not a conversion and stays in the last piece.
        if (format[i] != '%' || i + 1 >= format.size())
            continue;
        std::size_t end = i + 1;
        while (end < format.size() && (format[end] == 'z' || format[end] == 'l'))
            ++end;
        // Only s, d and u end a conversion. Any other letter after the % leaves the sequence as
        // literal text in the piece.
        if (end < format.size() && (format[end] == 's' || format[end] == 'd' || format[end] == 'u')) {
            pieces.push_back(format.substr(start, i - start));
            start = end + 1;
            // Moves i onto the conversion letter, so the loop's increment steps past it. The next
            // piece starts after it.
            i = end;
        }
    }
    // The trailing piece is pushed even when empty, so a format ending in a conversion ends with
    // an empty piece. A format without conversions gives one piece, its whole text.
    pieces.push_back(format.substr(start));
    return pieces;
}

// Replaces one match of the format in `text`, filling the English from what the conversions matched. True when
// it matched.
bool ReplaceFormat(std::string& text, const CMessageTranslation& entry) {
    // The Japanese literal pieces are anchors searched for in the line. The text between two
    // consecutive anchors becomes the value of the conversion between them.
    const std::vector<std::string_view> japanese = Pieces(entry.japanese);
    std::vector<std::string> values;
    // begin is where the replaced span starts, pos is the scan position just past the last anchor
    // found, and next is the index of the first piece still to be found.
    std::size_t begin = 0, pos = 0, next = 1;
    // A leading conversion has no text before it to anchor on. So the second piece anchors the
    // match, and the value is taken backwards from there.
    if (japanese.front().empty() && japanese.size() > 1) {
        // A leading conversion: its value runs from the start of the message, after any "file(line): " and the
        // indentation of the call depth.
        const std::size_t at = japanese[1].empty() ? std::string::npos : text.find(japanese[1]);
        if (at == std::string::npos)
            return false;
        // For example, take the entry with a leading %s and the no-label-leave text, and the line
        // "a.iet(12):   foo.iet" followed by that text. The last ": " before the anchor puts begin
        // after it, and the spaces are skipped. The value becomes "foo.iet", and "a.iet(12): "
        // stays outside the replaced span.
        const std::size_t head = text.rfind(": ", at);
        begin = head == std::string::npos ? 0 : head + 2;
        while (begin < at && text[begin] == ' ')
            ++begin;
        values.emplace_back(text.substr(begin, at - begin));
        // Pieces 0 and 1 are both used up here, so the search goes on from piece 2.
        pos = at + japanese[1].size();
        next = 2;
    } else {
        // Without a leading conversion, the match starts at the first occurrence of the first
        // piece anywhere in the line.
        begin = text.find(japanese.front());
        if (begin == std::string::npos)
            return false;
        pos = begin + japanese.front().size();
    }
    // Each later piece is searched from pos, so the pieces must appear in order. A missing piece
    // fails the whole match, and the text is left unchanged.
    for (std::size_t i = next; i < japanese.size(); ++i) {
        // An empty piece can only be the last one, after a trailing conversion. It takes the rest
        // of the line as the value: for the debug-skip restore message, everything after its fixed
        // text is kept and placed after the English "failed: ".
        const std::size_t found = japanese[i].empty() ? text.size() : text.find(japanese[i], pos);
        if (found == std::string::npos)
            return false;
        values.emplace_back(text.substr(pos, found - pos));
        pos = found + japanese[i].size();
    }
    // The values go into the English conversions strictly in order. An English conversion without
    // a value gets empty text, and values beyond the English conversions are dropped.
    const std::vector<std::string_view> english = Pieces(entry.english);
    std::string replaced(english.front());
    for (std::size_t i = 1; i < english.size(); ++i) {
        replaced += i - 1 < values.size() ? values[i - 1] : std::string();
        replaced += english[i];
    }
    // Only the span from begin to pos is replaced. Text before the match (such as the position
    // prefix) and after it (such as an English text already appended) stays as it was.
    text.replace(begin, pos - begin, replaced);
    return true;
}

} // namespace

// Gives the whole table, including the entries with empty English that TranslateLine never uses.
std::span<const CMessageTranslation> MessageTranslations() {
    return kTranslations;
}

std::string TranslateLine(std::string_view line) {
    // Longer texts first, so a message is not cut up by a shorter one it contains.
    static const std::vector<const CMessageTranslation*> kOrdered = [] {
        std::vector<const CMessageTranslation*> ordered;
        for (const CMessageTranslation& entry : kTranslations)
            if (!entry.english.empty())
                ordered.push_back(&entry);
        // For example, the line-tag message without a tag settings file starts with the shorter
        // line-tag piece. Sorted longer first, the whole message becomes its own English, rather
        // than the piece's English followed by untranslated Japanese.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto* a, const auto* b) { return a->japanese.size() > b->japanese.size(); });
        return ordered;
    }();
    // The line is worked on as a copy, and entries apply one after another to what earlier entries
    // left.
    std::string text(line);
    bool changed = false;
    // Each entry replaces at most 8 occurrences in one line. Any single replacement marks the line
    // as changed.
    for (const CMessageTranslation* entry : kOrdered) {
        // A text may appear more than once in a line; the English never holds the Japanese, so this ends.
        for (int round = 0; round < 8 && ReplaceFormat(text, *entry); ++round)
            changed = true;
    }
    // An empty result means nothing matched, so the caller can tell a line without English from
    // one that has it.
    return changed ? text : std::string();
}

bool LocaleIsJapanese() {
    // Checks the variables in POSIX precedence order. The first one that is set and non-empty
    // decides: "ja_JP.UTF-8" gives true, and "C" or "en_US" give false.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty value counts as unset, and the search goes on to the next variable.
        if (value && *value)
            return std::string_view(value).starts_with("ja");
    }
    // With none of the three set, the answer is false, so CEngineLog defaults to appending
    // English.
    return false;
}

} // namespace velmora
