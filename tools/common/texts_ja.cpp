// The tools' messages in Japanese, in the words of the plug-ins (パックト形式, プレーン形式,
// 透明色). The first pattern that fits a message is taken, so longer ones come before the
// shorter ones they contain.
#include "texts.h"

namespace fr::tools {

// A number in the Japanese text points at a hole of the English pattern by its place, {} and {*}
// counted alike from 1, so a translation may reorder them: for "{*} {} is {*} of {} too" the
// Japanese puts {4} before {3}. Bare words such as "a folder" or "{} colours" are what longer
// messages carry in a {*}, so their wording must fit there: " {1} 色" begins with a space because
// it lands inside 画像に{1}あります. A new entry needs its place chosen with care: put after "listen:
// {*}", the message about a taken port would be caught by that wider pattern.
const TextPair JAPANESE_TEXTS[] = {
    // ---- what a destination may not be (the run's checks of every output)
    {"{*} {} is standard input; frconv never writes over its inputs (choose another output with "
     "-o)",
     "{1} {2} は標準入力と同じファイルです。frconv は入力に上書きしません（-o で別の出力先を"
     "指定してください）"},
    {"{*} {} is {*} {}; frconv never writes over its inputs (choose another output with -o)",
     "{1} {2} は{3} {4} と同じファイルです。frconv は入力に上書きしません（-o で別の出力先を"
     "指定してください）"},
    {"{*} {} is {*} of {} too; nothing written",
     "{1} {2} は {4} の{3}と重なります。何も書き込みませんでした"},
    {"{*} {} is {*} {} too; nothing written",
     "{1} {2} は{3} {4} と重なります。何も書き込みませんでした"},
    {"{} is a symbolic link to a file that does not exist; nothing written",
     "{1} は存在しないファイルへのシンボリックリンクです。何も書き込みませんでした"},
    {"cannot write {}: its folder does not exist; nothing written",
     "{1} に書き込めません: フォルダがありません。何も書き込みませんでした"},
    {"cannot write {}: it is not a regular file but {*}; nothing written",
     "{1} に書き込めません: 通常のファイルではなく{2}です。何も書き込みませんでした"},
    {"cannot write {}: it is read-only; nothing written",
     "{1} に書き込めません: 読み取り専用です。何も書き込みませんでした"},
    {"{} changed while frconv ran (another file, a link or a pipe is there now); nothing written",
     "frconv の実行中に {1} が変わりました（別のファイル、リンクまたはパイプになっています）。"
     "何も書き込みませんでした"},
    {"{} already exists (--force replaces it)", "{1} はすでにあります（--force で置き換えます）"},
    {"{} has {} other hard link(s); the new file replaces this name only, the others keep the "
     "old content",
     "{1} にはほかに {2} 個のハードリンクがあります。新しいファイルが置き換えるのはこの名前だけで、"
     "ほかの名前は元の内容のままです"},
    {"cannot write standard output: {*}", "標準出力に書き込めません: {1}"},
    {"cannot write standard output", "標準出力に書き込めません"},
    {"cannot make the output folder {}: {*}", "出力フォルダ {1} を作れません: {2}"},
    {"cannot write {}: {*}", "{1} に書き込めません: {2}"},
    {"the FR output", "出力の FR ファイル"},
    {"the C header output", "出力の C ヘッダ"},
    {"the palette output", "出力のパレット"},
    {"the picture output", "出力の画像"},
    {"the ready file", "準備完了を知らせるファイル"},
    {"the output", "出力"},
    {"the picture", "入力の画像"},
    {"the FR file", "入力の FR ファイル"},
    {"the palette file", "パレットファイル"},
    {"the template", "テンプレート"},
    {"the input", "入力"},
    {"a folder", "フォルダ"},
    {"a device", "デバイス"},
    {"a named pipe", "名前付きパイプ"},
    {"a socket", "ソケット"},
    {"something else", "ほかの種類のもの"},

    // ---- reading the inputs
    {"cannot open: {*}", "開けません: {1}"},
    {"cannot look at: {*}", "調べられません: {1}"},
    {"cannot read standard input: {*}", "標準入力を読めません: {1}"},
    {"cannot read: {*}", "読めません: {1}"},
    {"not a regular file but {*}", "通常のファイルではなく{1}です"},
    {"not a regular file", "通常のファイルではありません"},
    {"the file is too large ({} bytes; at most {} bytes)",
     "ファイルが大きすぎます（{1} バイト。最大 {2} バイト）"},
    {"standard input holds more than {} bytes", "標準入力が {1} バイトを超えています"},
    // The system's words for the usual failures.
    {"No such file or directory", "ファイルまたはフォルダがありません"},
    {"Permission denied", "アクセスが拒否されました"},
    {"No space left on device", "ディスクに空きがありません"},
    {"File too large", "ファイルが大きすぎます"},
    {"Not a directory", "フォルダではありません"},
    {"Is a directory", "フォルダです"},
    {"Read-only file system", "読み取り専用のファイルシステムです"},
    {"Too many levels of symbolic links", "シンボリックリンクが多すぎます"},
    {"File name too long", "ファイル名が長すぎます"},

    // ---- the command line
    {"no command given", "コマンドがありません"},
    {"unknown command '{}'", "不明なコマンドです: '{1}'"},
    {"Try 'frconv --help' for more.", "詳しくは 'frconv --help' を見てください。"},
    {"{}: unknown option or missing value: {}", "{1}: 不明なオプションか、値がありません: {2}"},
    {"{}: no {} given", "{1}: {2} が指定されていません"},
    {"{}: --output and --output-dir exclude each other",
     "{1}: --output と --output-dir は同時に指定できません"},
    {"{}: --output takes one {} only", "{1}: --output で指定できるのは 1 つの {2} だけです"},
    {"{}: standard input (-) can only be the one input: the picture or --palette, not both",
     "{1}: 標準入力（-）を使えるのは 1 つの入力だけです（画像か --palette のどちらか一方）"},
    {"{}: standard input (-) can only be the one input",
     "{1}: 標準入力（-）を使えるのは 1 つの入力だけです"},
    {"{}: reading standard input needs --output (a file, or - for standard output)",
     "{1}: 標準入力を読むには --output が必要です（ファイルか、標準出力なら -）"},
    {"{}: --output-dir needs a folder name", "{1}: --output-dir にはフォルダ名が必要です"},
    {"{}: --name takes one {} only", "{1}: --name で指定できるのは 1 つの {2} だけです"},
    {"{}: --name {}: a C name is letters, digits and _, not beginning with a digit",
     "{1}: --name {2}: C の名前は英字、数字、_ だけで、数字で始まってはいけません"},
    {"encode: --palette-out takes one picture only",
     "encode: --palette-out で指定できるのは 1 つの画像だけです"},
    {"encode: --output and --palette-out cannot both be standard output",
     "encode: --output と --palette-out の両方を標準出力にはできません"},
    {"{}: {}: name it .h (a C array) or .bin (raw bytes), or - for standard output",
     "{1}: {2}: 名前を .h（C の配列）か .bin（そのままのバイト列）にするか、標準出力なら - に"
     "してください"},
    {"encode: C source needs a file for --output (its names and its \"format\" template come "
     "from there)",
     "encode: C ソースの出力には --output のファイルが必要です（配列の名前と「format」"
     "テンプレートはそこから決まります）"},
    {"unknown mode '{}' ({} or auto)", "不明なモードです: '{1}'（{2} または auto）"},
    {"unknown channel '{}' (R, G or B)", "不明な色成分です: '{1}'（R、G、B のいずれか）"},
    {"unknown format '{}' (png or bmp)", "不明な形式です: '{1}'（png か bmp）"},
    {"decode: cannot tell the format from '{}' (name it .png or .bmp, or give -f)",
     "decode: '{1}' から形式がわかりません（名前を .png か .bmp にするか、-f で指定して"
     "ください）"},
    {"decode: --output {} is no {} file, as -f {} asks",
     "decode: --output {1} は -f {3} の指定する {2} ファイルではありません"},
    {"picture", "画像"},
    {"FR file", "FR ファイル"},
    {"file", "ファイル"},

    // ---- what was made
    {"{} -> {}: C source of mode {} ({*}), {} x {} pixels, {} bytes",
     "{1} -> {2}: モード {3}（{4}）の C ソース、{5} x {6} ピクセル、{7} バイト"},
    {"{} -> {}: mode {} ({*}), {} x {} pixels, {} bytes",
     "{1} -> {2}: モード {3}（{4}）、{5} x {6} ピクセル、{7} バイト"},
    {"{} -> {}: {} x {} pixels, 256 colours, transparent index {}",
     "{1} -> {2}: {3} x {4} ピクセル、256 色、透明色のインデックス {5}"},
    {"{} -> {}: palette of mode {}", "{1} -> {2}: モード {3} のパレット"},
    {"two levels, black and white", "白黒 2 階調"},
    {"four grey levels", "グレー 4 階調"},
    {"three grey levels and transparent", "グレー 3 階調と透明色"},
    {"16 colours, bit planes", "16 色、プレーン形式"},
    {"16 colours, packed", "16 色、パックト形式"},
    {"15 colours and transparent, bit planes", "15 色と透明色、プレーン形式"},
    {"15 colours and transparent, packed", "15 色と透明色、パックト形式"},
    {"warning: {*}", "警告: {1}"},
    {"\"{}\" is no C name; the arrays are called {} (--name gives another)",
     "「{1}」は C の名前になりません。配列の名前は {2} にします（--name で別の名前を指定できます）"},
    {"mode {} keeps the low {} bit of each index; index {} and others above {} change",
     "モード {1} はインデックスの下位 {2} ビットだけを残します。インデックス {3} など {4} を"
     "超えるものは変わります"},
    {"mode {} keeps the low {} bits of each index; index {} and others above {} change",
     "モード {1} はインデックスの下位 {2} ビットだけを残します。インデックス {3} など {4} を"
     "超えるものは変わります"},
    {"mode {} is grey: the grey levels are the {} channel of the colours (choose another with -c, "
     "or a colour mode 4-7)",
     "モード {1} はグレーです。色の {2} 成分をグレーの階調にします（-c でほかの成分を、または"
     "カラーのモード 4〜7 を選べます）"},
    {"mode {} is not offered for a picture using palette indices up to {} (modes offered: {})",
     "パレットのインデックス {2} までを使う画像にはモード {1} を選べません（選べるモード: {3}）"},

    // ---- pictures and palettes refused
    {"the picture has no pixels", "画像にピクセルがありません"},
    {"the picture is {} x {} pixels; FR pictures are at most {} pixels ({} tiles) each way",
     "画像が {1} x {2} ピクセルあります。FR の画像は縦横それぞれ最大 {3} ピクセル（{4} タイル）"
     "です"},
    {"the picture uses palette index {}; FR pictures use indices 0 to {} only (move the colours in "
     "use to the start of the palette, or give --palette)",
     "画像がパレットのインデックス {1} を使っています。FR の画像で使えるのは 0〜{2} だけです"
     "（使う色をパレットの先頭に移すか、--palette を指定してください）"},
    {"the picture uses palette index {}; FR pictures use indices 0 to {} only (move the colours in "
     "use to the start of the palette)",
     "画像がパレットのインデックス {1} を使っています。FR の画像で使えるのは 0〜{2} だけです"
     "（使う色をパレットの先頭に移してください）"},
    {"the colour {} at {} is not in {} (add it there, or leave --palette out)",
     "{2} の色 {1} が {3} にありません（そこに加えるか、--palette を外してください）"},
    {"the palette holds more than {} colours; at most {} are read",
     "パレットの色が {1} を超えています。読むのは最大 {2} 色です"},
    {"the palette holds no colours", "パレットに色がありません"},
    {"line {} is longer than {} bytes; a palette line holds one colour",
     "{1} 行目が {2} バイトを超えています。パレットの 1 行には 1 色だけを書きます"},
    {"the picture has {*}; FR pictures hold at most {} and the transparent entry, and the first "
     "colour beyond them, {}, first appears at {} (reduce the colours first, in GIMP with Image > "
     "Mode > Indexed)",
     "画像に{1}あります。FR の画像に入るのは最大 {2} 色と透明色で、それを超える最初の色 {3} は "
     "{4} にあります（先に色を減らしてください。GIMP なら「画像 > モード > インデックス」）"},
    {"the picture has {*}; FR pictures hold at most {}, and the first colour beyond them, {}, "
     "first appears at {} (reduce the colours first, in GIMP with Image > Mode > Indexed)",
     "画像に{1}あります。FR の画像に入るのは最大 {2} 色で、それを超える最初の色 {3} は {4} に"
     "あります（先に色を減らしてください。GIMP なら「画像 > モード > インデックス」）"},
    {"the picture has {*}; mode {} holds {} and the transparent entry, and the first colour beyond "
     "them, {}, first appears at {} (choose a mode of more colours with -m, or reduce the colours)",
     "画像に{1}あります。モード {2} に入るのは {3} 色と透明色で、それを超える最初の色 {4} は "
     "{5} にあります（-m で色の多いモードを選ぶか、色を減らしてください）"},
    {"the picture has {*}; mode {} holds {}, entry 0 for the transparent pixels among them, and "
     "the first colour beyond them, {}, first appears at {} (choose a mode of more colours with "
     "-m, or reduce the colours)",
     "画像に{1}あります。モード {2} に入るのは {3} 色（0 番は透明のピクセル用）で、それを超える"
     "最初の色 {4} は {5} にあります（-m で色の多いモードを選ぶか、色を減らしてください）"},
    {"the picture has {*}; mode {} holds {}, and the first colour beyond them, {}, first appears at "
     "{} (choose a mode of more colours with -m, or reduce the colours)",
     "画像に{1}あります。モード {2} に入るのは {3} 色で、それを超える最初の色 {4} は {5} に"
     "あります（-m で色の多いモードを選ぶか、色を減らしてください）"},
    {"{} colours and transparent pixels", " {1} 色と透明のピクセル"},
    {"{} colours", " {1} 色"},
    {"the pixel at {} is partly transparent (alpha {}); FR pixels are opaque or fully transparent "
     "(make every alpha 0 or 255, in GIMP with Layer > Transparency > Threshold Alpha)",
     "{1} のピクセルが半透明です（アルファ値 {2}）。FR のピクセルは不透明か完全な透明のどちらか"
     "です（アルファ値をすべて 0 か 255 にしてください。GIMP なら「レイヤー > 透明部分 > "
     "アルファの2値化」）"},
    {"the pixel at {} uses palette index {}, beyond the file's {} colours",
     "{1} のピクセルがパレットのインデックス {2} を使っていますが、ファイルの色は {3} 色だけです"},
    {"no \"format\" template in {} (C source is laid out by the \"format\" file beside the output)",
     "{1} に「format」テンプレートがありません（C ソースは出力先にある「format」ファイルに"
     "従って書き出します）"},
    {"the current folder", "現在のフォルダ"},
    {"an FR file of mode {} has no colour palette (modes 4 to 7 have one)",
     "モード {1} の FR ファイルにはカラーパレットがありません（あるのはモード 4〜7 です）"},
    {"line {} is not a colour #RRGGBB (a palette is a PNG or FR file, a GIMP palette, or a text of "
     "#RRGGBB lines)",
     "{1} 行目は #RRGGBB の色ではありません（パレットに使えるのは PNG か FR のファイル、GIMP の"
     "パレット、#RRGGBB の行を並べたテキストです）"},
    {"line {} is not a colour of a GIMP palette (red, green and blue 0 to 255)",
     "{1} 行目は GIMP のパレットの色ではありません（赤、緑、青それぞれ 0〜255）"},
    {"the BMP file is cut short in its pixel rows", "BMP ファイルがピクセルの途中で切れています"},
    {"the BMP file is cut short in its header", "BMP ファイルがヘッダの途中で切れています"},
    {"the BMP file is cut short in its colour table", "BMP ファイルが色テーブルの途中で切れています"},
    {"the PNG file has no palette (save it as an indexed picture)",
     "PNG ファイルにパレットがありません（インデックスカラーの画像として保存してください）"},
    {"the PNG file is cut short", "PNG ファイルが途中で切れています"},
    {"the FR file is cut short in its palette", "FR ファイルがパレットの途中で切れています"},
    {"the FR file is cut short in its header", "FR ファイルがヘッダの途中で切れています"},
    {"info: unknown option: {}", "info: 不明なオプションです: {1}"},
    // What -v says.
    {"read {} x {} pixels, a palette of {} colours",
     "{1} x {2} ピクセルを読みました。{3} 色のパレットがあります"},
    {"read {} x {} pixels, grey levels", "{1} x {2} ピクセルを読みました。グレーの画像です"},
    {"read {} x {} pixels, a colour per pixel",
     "{1} x {2} ピクセルを読みました。ピクセルごとに色を持つ画像です"},
    {"{} palette entries used, entry 0 transparent, all grey; order: {*}",
     "パレットのエントリを {1} 個使います。0 番は透明色で、すべてグレーです。順序: {2}"},
    {"{} palette entries used, entry 0 transparent; order: {*}",
     "パレットのエントリを {1} 個使います。0 番は透明色です。順序: {2}"},
    {"{} palette entries used, all grey; order: {*}",
     "パレットのエントリを {1} 個使います。すべてグレーです。順序: {2}"},
    {"{} palette entries used; order: {*}", "パレットのエントリを {1} 個使います。順序: {2}"},
    {"in order of first appearance", "画像に現れた順"},
    {"transparent first, then in order of first appearance", "透明色が先、あとは画像に現れた順"},
    {"the file's own palette indices", "ファイル自身のパレットのインデックス"},
    {"the order of {}", "{1} の順"},
    {"palette: {}", "パレット: {1}"},
    {"mode {} ({*}): {*}", "モード {1}（{2}）: {3}"},
    {"asked for", "指定されたとおり"},
    {"the picture has colours", "画像に色があります"},
    {"entry 0 is transparent and the picture has colours", "0 番が透明色で、画像に色があります"},
    {"every entry used is grey, and at most {} are used",
     "使うエントリがすべてグレーで、{1} 個以下です"},
    {"entry 0 is transparent and the other entries are at most {} greys",
     "0 番が透明色で、ほかのエントリは {1} 個以下のグレーです"},
    {"palette for game code written to {}", "ゲームのコード用のパレットを {1} に書きました"},
    {"entry 0 is transparent", "0 番は透明色です"},
    {"entry 0 is transparent (a BMP cannot say so)", "0 番は透明色です（BMP ではそれを表せません）"},
    {"entry 0 is opaque", "0 番は不透明です"},
    {"mode {}: 16 colour words", "モード {1}: 16 個の色の値"},
    {"mode {}: 4 shade bytes", "モード {1}: 4 バイトの濃淡"},
    {"render: takes TILES MAP PALETTES", "render: タイル、マップ、パレットの 3 つのファイルを指定します"},
    {"out of memory", "メモリが足りません"},
    {"not a PNG or BMP picture", "PNG でも BMP でもありません"},
    {"the FR file is valid but holds no tiles: there is no picture to write",
     "正しい FR ファイルですが、タイルがありません。書き出す画像がありません"},
    {"cannot open the file", "ファイルを開けません"},
    {"the file could not be read in full", "ファイルを最後まで読めませんでした"},
    {"not an FR file (no \"FR\" signature)", "FR ファイルではありません（「FR」の印がありません）"},
    {"not an FR file (mode {})", "FR ファイルではありません（モード {1}）"},
    {"not an FR file", "FR ファイルではありません"},
    {"mode {} ({*}), {} x {} tiles, {} bytes: damaged, the header needs {}",
     "モード {1}（{2}）、{3} x {4} タイル、{5} バイト: 壊れています。ヘッダによれば {6} バイトの"
     "はずです"},
    {"mode {} ({*}), {} x {} tiles, {} bytes: valid",
     "モード {1}（{2}）、{3} x {4} タイル、{5} バイト: 正しい FR ファイルです"},
    {"{}: valid FR file", "{1}: 正しい FR ファイルです"},
    {"{}: damaged: {} bytes, but its header needs {} ({*})",
     "{1}: 壊れています: {2} バイトありますが、ヘッダによれば {3} バイトのはずです（{4}）"},
    {"{}: not an FR file: mode {} is not an FR mode ({})",
     "{1}: FR ファイルではありません。モード {2} は FR のモードではありません（{3}）"},
    {"{} bytes too many", "{1} バイト多すぎます"},
    {"{} byte too many", "{1} バイト多すぎます"},
    {"{} bytes missing", "{1} バイト足りません"},
    {"{} byte missing", "{1} バイト足りません"},
    // The lines of `info`: what each field of the header holds.
    {"  signature     {}", "  識別子        {1}"},
    {"  type tag      {} (not read)", "  種別          {1}（読まれません）"},
    {"  size units    {} (not read; the length modulo 65536, in 16-byte units)",
     "  サイズ単位    {1}（読まれません。長さを 65536 で割った余りの 16 バイト単位）"},
    {"  reserved      {} (not read)", "  予約          {1}（読まれません）"},
    {"  tiles         {} across x {} down = {} tiles ({} x {} pixels)",
     "  タイル        横 {1} x 縦 {2} = {3} 枚（{4} x {5} ピクセル）"},
    {"  tiles         {} across x {} down = {} tile ({} x {} pixels)",
     "  タイル        横 {1} x 縦 {2} = {3} 枚（{4} x {5} ピクセル）"},
    {"  mode          {}: {*}", "  モード        {1}: {2}"},
    {"  mode          {}: not an FR mode", "  モード        {1}: FR のモードではありません"},
    {"  layout        {} bits per pixel, bit planes, {} bytes per tile, palette index 0 transparent",
     "  形式          1 ピクセル {1} ビット、プレーン形式、1 タイル {2} バイト、パレットの 0 番は透明色"},
    {"  layout        {} bits per pixel, bit planes, {} bytes per tile",
     "  形式          1 ピクセル {1} ビット、プレーン形式、1 タイル {2} バイト"},
    {"  layout        {} bits per pixel, two pixels per byte, {} bytes per tile, palette index 0 "
     "transparent",
     "  形式          1 ピクセル {1} ビット、パックト形式、1 タイル {2} バイト、パレットの 0 番は透明色"},
    {"  layout        {} bits per pixel, two pixels per byte, {} bytes per tile",
     "  形式          1 ピクセル {1} ビット、パックト形式、1 タイル {2} バイト"},
    {"  shades        {} (grey levels {})", "  濃淡          {1}（グレーの階調 {2}）"},
    {"  palette       {} (cut short)", "  パレット      {1}（途中で切れています）"},
    {"  palette       {}", "  パレット      {1}"},
    {"  length        {} bytes expected, {} bytes actual ({*})",
     "  長さ          予定 {1} バイト、実際 {2} バイト（{3}）"},
    {"  length        {} bytes expected, {} bytes actual",
     "  長さ          予定 {1} バイト、実際 {2} バイト"},
    {"  length        {} bytes", "  長さ          {1} バイト"},
    {"{}: not an FR file: it does not begin with \"FR\"",
     "{1}: FR ファイルではありません。「FR」で始まっていません"},

    // ---- the listener
    {"listen: port {} is already taken (is a mascot running?)",
     "listen: ポート {1} はすでに使われています（マスコットが動いていませんか?）"},
    {"listen: {*}", "listen: {1}"},
    // Last, so that every longer pattern is tried first: a name, and a message of the catalogue.
    {"{}: {*}", "{1}: {2}"},
};

// Taken from the table itself, so adding or removing a pair needs no change here. It has to stand
// in this file, after the table, because the array gets its length from the initialiser above and
// sizeof needs that length. The table has no closing entry to mark its end, so a loop over it has
// to stop at this count.
const size_t JAPANESE_TEXT_COUNT = sizeof JAPANESE_TEXTS / sizeof JAPANESE_TEXTS[0];

}  // namespace fr::tools
