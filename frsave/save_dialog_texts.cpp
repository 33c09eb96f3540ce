// The save dialog's texts and remarks; compiled to Shift-JIS like every *_texts.cpp. The remarks
// are SakuraScript: \s0, \u, \h, \n, \w7, \c are tags (a backslash and letters, written
// "\\s0" in C++), sent as they stand; "･" is the one-byte half-width middle dot.
#include "save_dialog_texts.h"

namespace fr {

// The arguments come from FillSizeText in this order: width, height, new width, its tiles, new
// height, its tiles. Changing the order or number of placeholders here means changing that call
// too.
constexpr char SIZE_TEXT_CORRECTED[] = "%d x %d ＝(補正)⇒ %d(%d) x %d(%d)";
constexpr char SIZE_TEXT[] = "%d(%d) x %d(%d)";
constexpr char COLOUR_TEXT[] = "%d 色";
constexpr char FILE_NAME_TEXT[] = "%s.%s";
constexpr char CSOURCE_EXTENSION[] = "h";
// Goes to MessageBoxA, not to the mascot, so its line breaks are real newlines instead of the
// doubled-backslash tags of the remarks.
constexpr char DIALOG_FAILED_MESSAGE[] =
    "保存形式設定のダイアログを開けませんでした。\n"
    "\n"
    "ｴﾗｰ:中断しました";
// Used as an snprintf format, unlike the other remarks, so a literal percent sign here would have
// to be doubled. The result must fit in REMARK_LIMIT bytes, or its end is cut off.
constexpr char REMARK_SIZE_CORRECTION[] =
    "\\s3\\uどうも画像サイズが「８ドット」で割れないみたいやな。"
    "\\w5FreyaImageResource 形式は、「８ドット」で割れないとアカンから、勝手に補正しとくわ。"
    "\\w7\\h\\s0ダイアログの「画像サイズ」欄に、補正後のサイズが書いてるよっ。\\n"
    "この画像だと、右に %d ドット、下に %d ドットの拡張をします。";
constexpr char REMARK_PROMPT[] = "\\s0保存する形式を指定してください。";
constexpr char REMARK_MONO2[] = "\\s0白黒形式で保存します";
constexpr char REMARK_GREY3_TRANSPARENT[] = "\\s0パレット０が透明と３色の色が使えます\\w7\\uつまり４色やねんけど紛らわこれ。";
constexpr char REMARK_GREY4[] = "\\s0４階調の形式で保存します。\\w\\u「階調」とか「色数」とか言い方を統一してほしいよな？";
constexpr char REMARK_COLOUR15_TRANSPARENT[] =
    "\\s0パレット０が透明と１５色が使えます\\n\\n"
    "\\w7\\u「１５色とベースカラー」とも言えるな。\\w7\\hややこしい\\w5･\\w5･\\w5･\\w5･";
constexpr char REMARK_COLOUR16[] = "\\s0１６色形式で保存します";
constexpr char REMARK_PACKED[] = "\\s0パックト形式で保存します";
// Sent when the packed box is cleared, not when the dialog opens with it clear.
constexpr char REMARK_PLANAR[] = "\\s0モノクロ WonderSwan に近い形式の プレーン形式で保存します";
constexpr char REMARK_RED[] = "\\s0保存はモノクロ形式なので、Ｒ（赤）の階調を使用して保存します";
constexpr char REMARK_GREEN[] = "\\s0保存はモノクロ形式なので、Ｇ（緑）の階調を使用して保存します";
constexpr char REMARK_BLUE[] = "\\s0保存はモノクロ形式なので、Ｂ（青）の階調を使用して保存します";
constexpr char REMARK_CSOURCE[] =
    "\\s0現在の設定で、Ｃソースファイルとして保存します。\\n"
    "拡張子は .h になるので注意してください。\\n\\n"
    "\\w7\\u保存するフォルダに format ファイルが必要なのを忘れるなよ。\\n\\n"
    "\\w7\\hformat ファイルの書式は、WonderWitch のマニュアルを参照してください。\\n\\n"
    "\\w7\\uマニュアルを持ってない人はどうするんや？\\h\\s2\\w1そ\\w1･\\w1･\\w1･\\w1･\\w3そんな事は･･････";
// The answer to clearing the C source box; opening the dialog does not send it.
constexpr char REMARK_BINARY[] =
    "\\s0バイナリで保存します。\\n\\n"
    "\\w7\\uところで････\\w4バイナリって、なんやねん････\\n\\n"
    "\\w7\\h\\s2う････";
constexpr char REMARK_OK_CSOURCE[] =
    "\\s0Ｃソースファイル形式で保存します\\n"
    "パレットデータは記録されないので、プログラムで用意して下さい。";
constexpr char REMARK_OK_FR[] = "\\s0WonderWitch Freya Image Resource 形式で保存しました。";
// Sent for the Cancel command only; a dialog destroyed without it ends silently.
constexpr char REMARK_CANCEL[] =
    "\\s0\\uなんや、ひやかしかいな。\\n\\n"
    "\\w4\\h\\s7WonderWitch Freya Image Resource 形式への保存をやめました！\\n\\n"
    "\\w9\\u\\cなに怒っとんねん。\\n"
    "\\w7とりあえずゴミファイルでも、残しといたるわ。\\n"
    "\\w5･\\w5･\\w5･\\w5･\\w5冗談や。\\n\\n"
    "\\w7\\h\\s4ところで、この名称って長いよね。\\w7\\uオレに言うなよ････";

}  // namespace fr
