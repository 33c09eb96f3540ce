// The tools' messages in Japanese: whole messages found by their patterns, with the pieces
// (names, numbers, reasons) put where the Japanese has them, and shown as they were when the
// catalogue lacks them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "texts.h"

namespace fr::tools {
namespace {

// One message as a tool would say it and the text expected for it. Rows hold finished messages
// with names and numbers already filled in, not catalogue patterns, so a row passes only when the
// lookup finds a fitting pattern and also cuts the message into the right pieces.
struct TextRow {
  // Serves twice: it is the input for both languages and the exact result expected for English. It
  // is written without a line end, and leading blanks count, as in the indented "  cell 3,4 ..."
  // and "  palette ..." rows.
  std::string english;
  // The exact result expected for Japanese. It equals the English in rows whose message, or whose
  // reason inside a known message, the catalogue lacks. In the "palette (cut short)" rows the
  // blanks differ on purpose: "palette" is 7 columns and takes 7 blanks, the Japanese word is 4
  // full-width characters, so 8 columns, and takes 6, and both reach column 14 after the indent.
  std::string japanese;
};

// Sends each row through Localized in both languages. The rows test whole sentences, so they catch
// what a look at the catalogue alone would not: a more general pattern taking a message meant for
// a narrower one, a piece cut at the wrong place, or a reason inside a message left in English.
// When a tool's message changes its wording, its row has to change with it, since the English here
// is typed out and not taken from the tools.
TEST(Texts, MessagesAreSaidInJapaneseWithTheirPiecesInPlace) {
  // Many rows are near twins that must not be mixed up. "[remark from a: unknown option or missing
  // value: b]" has a sender that reads like a message and must stay untouched, while an empty
  // sender gets wording of its own. "the colour #00FF00 at (1, 2) is entry 20" needs its pieces
  // reordered, as the Japanese begins with (1, 2). "1 palette" and "2 palettes" lose their plural.
  // "cannot write x.fr: a reason of the future" must stay English as a whole, not become half
  // Japanese. A new pattern that overlaps an old one deserves a row for each.
  const TextRow rows[] = {
      // The checks of the destinations, and what was made.
      {"the FR output a b.png is the picture a b.png; frconv never writes over its inputs "
       "(choose another output with -o)",
       "出力の FR ファイル a b.png は入力の画像 a b.png と同じファイルです。frconv は入力に上書き"
       "しません（-o で別の出力先を指定してください）"},
      {"the palette output out.h is the C header output of a.png too; nothing written",
       "出力のパレット out.h は a.png の出力の C ヘッダと重なります。何も書き込みませんでした"},
      {"cannot write x.fr: it is not a regular file but a named pipe; nothing written",
       "x.fr に書き込めません: 通常のファイルではなく名前付きパイプです。何も書き込みませんでした"},
      {"cannot write x.fr: No space left on device", "x.fr に書き込めません: ディスクに空きがありません"},
      {"warning: \"my-sprite\" is no C name; the arrays are called my_sprite (--name gives another)",
       "警告: 「my-sprite」は C の名前になりません。配列の名前は my_sprite にします（--name で別の"
       "名前を指定できます）"},
      {"a.png -> a.fr: mode 7 (15 colours and transparent, packed), 8 x 8 pixels, 80 bytes",
       "a.png -> a.fr: モード 7（15 色と透明色、パックト形式）、8 x 8 ピクセル、80 バイト"},
      // The command line, and what ends a run.
      {"frconv 2.11 (the FR format of frsave.dll and frload.dll 2.11)",
       "frconv 2.11 (frsave.dll と frload.dll 2.11 と同じ FR 形式)"},
      {"encode: no picture given", "encode: 画像が指定されていません"},
      {"decode: no FR file given", "decode: FR ファイルが指定されていません"},
      {"decode: --output takes one file only",
       "decode: ファイルが 1 つのときだけ --output を使えます"},
      {"encode: --output takes one picture only",
       "encode: 画像が 1 つのときだけ --output を使えます"},
      {"palette: --name takes one FR file only",
       "palette: FR ファイルが 1 つのときだけ --name を使えます"},
      {"listen: --port takes 1 to 65535", "listen: --port は 1〜65535 です"},
      {"encode: --mode needs a value", "encode: --mode には値を指定してください"},
      {"encode: --quiet takes no value", "encode: --quiet には値を付けられません"},
      {"encode: unknown option: -x", "encode: 不明なオプションです: -x"},
      {"encode: --pal could be --palette or --palette-out",
       "encode: --pal だけではどのオプションか決まりません（--palette、--palette-out）"},
      {"listen: takes no files", "listen: ファイルは指定できません"},
      {"render: --width takes 1 to 255 cells", "render: --width は 1〜255 セルです"},
      {"render: --height takes 1 to 255 cells", "render: --height は 1〜255 セルです"},
      {"cannot read the command line", "コマンドラインを読めません"},
      {"out of memory", "メモリが足りません"},
      {"internal error: bad record size", "内部エラー: bad record size"},
      {"internal error", "内部エラー"},
      // The system's words inside a reason; Windows' own where the system has none.
      {"cannot read: Input/output error", "読めません: 入出力エラーです"},
      {"cannot open: Operation not permitted", "開けません: 操作が許可されていません"},
      {"cannot write a.fr: Disk quota exceeded",
       "a.fr に書き込めません: ディスクの割り当て量を超えました"},
      {"cannot write standard output: Broken pipe",
       "標準出力に書き込めません: パイプの読み手がいません"},
      {"cannot write x.fr: File exists", "x.fr に書き込めません: ファイルがすでにあります"},
      {"cannot write x.fr: the path is too long", "x.fr に書き込めません: パスが長すぎます"},
      {"cannot write x.fr: error 1392", "x.fr に書き込めません: エラー 1392"},
      // What encode, decode and -v say.
      {"cancelled", "取り消されました"},
      {"failed", "失敗しました"},
      {"the output path is longer than 259 bytes", "出力のパスが 259 バイトを超えています"},
      {"the picture has no pixels (0 x 8)", "画像にピクセルがありません（0 x 8）"},
      {"no \"format\" template in the current folder (C source is laid out by the \"format\" "
       "file beside the output)",
       "現在のフォルダに「format」テンプレートがありません（C "
       "ソースは出力先にある「format」ファイルに従って書き出します）"},
      {"no \"format\" template in out (C source is laid out by the \"format\" file beside the "
       "output)",
       "out に「format」テンプレートがありません（C "
       "ソースは出力先にある「format」ファイルに従って書き出します）"},
      {"a.png -> a.fr: mode 7 (15 colours and transparent, packed), 8 x 8 pixels, 80 bytes",
       "a.png -> a.fr: モード 7（15 色と透明色、パックト形式）、8 x 8 ピクセル、80 バイト"},
      {"a.fr -> a.png: 8 x 8 pixels, 256 colours, transparent index none",
       "a.fr -> a.png: 8 x 8 ピクセル、256 色、透明色なし"},
      {"a.fr -> a.png: 8 x 8 pixels, 256 colours, transparent index 0",
       "a.fr -> a.png: 8 x 8 ピクセル、256 色、透明色のインデックス 0"},
      {"warning: mode 1 is grey: the grey levels are the green channel of the colours (choose "
       "another with -c, or a colour mode 4-7)",
       "警告: モード 1 はグレーです。色の緑成分をグレーの階調にします（-c でほかの成分を、"
       "またはカラーのモード 4〜7 を選べます）"},
      {"warning: mode 4 has no transparency: the transparent pixels take entry 0's colour (modes "
       "2, 6 and 7 keep it)",
       "警告: モード 4 には透明色がありません。透明のピクセルは 0 "
       "番の色になります（透明色を残せるのはモード 2、6、7 です）"},
      {"the colour #FF0000 at (3, 0) is not in pal.gpl but as its entry 0, which the transparent "
       "pixels take (add it again)",
       "(3, 0) の色 #FF0000 は pal.gpl に 0 番としてしかありませんが、0 "
       "番は透明のピクセルが使います（もう一度加えてください）"},
      {"the colour #00FF00 at (1, 2) is entry 20 of pal.txt; FR pictures use entries 0 to 15",
       "(1, 2) の色 #00FF00 は pal.txt の 20 番です。FR の画像で使えるのは 0〜15 番だけです"},
      {"palette: transparent #FF0000 #00FF00", "パレット: 透明色 #FF0000 #00FF00"},
      {"palette: transparent", "パレット: 透明色"},
      {"palette: #FF0000", "パレット: #FF0000"},
      {"mode 6 (15 colours and transparent, bit planes): entry 0 is transparent and more than 3 "
       "greys are used",
       "モード 6（15 色と透明色、プレーン形式）: 0 番が透明色で、3 個を超えるグレーを使っています"},
      {"mode 4 (16 colours, bit planes): more than 4 entries are used",
       "モード 4（16 色、プレーン形式）: 4 個を超えるエントリを使っています"},
      {"  palette       (cut short)", "  パレット      （途中で切れています）"},
      {"  palette       0000 0FFF (cut short)", "  パレット      0000 0FFF（途中で切れています）"},
      // The picture files' refusals.
      {"not a BMP file", "BMP ファイルではありません"},
      {"unknown BMP header (20 bytes)", "不明な BMP のヘッダです（20 バイト）"},
      {"unknown BMP header (52 bytes) with bit fields",
       "ビットフィールドのある不明な BMP のヘッダです（52 バイト）"},
      {"unknown BMP compression 9", "不明な BMP の圧縮方式です（9）"},
      {"16-bit BMP files are not read; save the picture with 24 bits per pixel or a palette",
       "16 ビットの BMP ファイルは読めません。1 ピクセル 24 ビットか、"
       "パレット形式で保存してください"},
      {"BMP bit fields other than 8 bits per channel are not read; save the picture with 24 bits "
       "per pixel or a palette",
       "色成分ごとに 8 ビットでないビットフィールドの BMP は読めません。1 ピクセル 24 ビットか、"
       "パレット形式で保存してください"},
      {"damaged BMP file: 7 bits per pixel", "BMP ファイルが壊れています: 1 ピクセル 7 ビットです"},
      {"damaged BMP file: RLE8 compression with 4 bits per pixel",
       "BMP ファイルが壊れています: 1 ピクセル 4 ビットなのに RLE8 圧縮です"},
      {"damaged BMP file: bit fields with 16 bits per pixel",
       "BMP ファイルが壊れています: 1 ピクセル 16 ビットなのにビットフィールドがあります"},
      {"damaged BMP file: the masks of its colour channels overlap",
       "BMP ファイルが壊れています: 色成分のマスクが重なっています"},
      {"damaged BMP file: an RLE picture with its rows top-down",
       "BMP ファイルが壊れています: RLE 圧縮なのに行が上から順に並んでいます"},
      {"damaged BMP file: an RLE run goes past the picture's edge (row 3)",
       "BMP ファイルが壊れています: RLE の連続が画像の端を越えています（3 行目）"},
      {"damaged BMP file: an RLE run goes past the picture's edge (above its top row)",
       "BMP ファイルが壊れています: RLE の連続が画像の端を越えています（いちばん上の行より上）"},
      {"damaged BMP file: an RLE delta leaves the picture",
       "BMP ファイルが壊れています: RLE の移動が画像の外に出ます"},
      {"damaged BMP file: its pixel rows would begin inside its header or colour table",
       "BMP ファイルが壊れています: "
       "ピクセルの行がヘッダか色テーブルの中から始まることになっています"},
      {"the BMP file is cut short in its RLE data",
       "BMP ファイルが RLE のデータの途中で切れています"},
      {"the BMP colour table claims 300 entries",
       "BMP の色テーブルのエントリ数が 300 になっています"},
      {"not a palette picture (24 bits per pixel)",
       "パレット形式の画像ではありません（1 ピクセル 24 ビット）"},
      {"not a PNG file", "PNG ファイルではありません"},
      {"the PNG file has no palette", "PNG ファイルにパレットがありません"},
      {"the PNG file is cut short (it ends before its IEND chunk)",
       "PNG ファイルが途中で切れています（IEND チャンクの前で終わっています）"},
      {"the PNG file is cut short: its IDAT chunk declares 900 bytes, but only 12 follow",
       "PNG ファイルが途中で切れています: IDAT チャンクは 900 バイトのはずですが、残りは 12 "
       "バイトしかありません"},
      {"the PNG file's tEXt chunk holds 9000000 bytes, more than the 8388608 a picture's chunk "
       "may hold here",
       "PNG ファイルの tEXt チャンクが 9000000 バイトあります。ここで読める画像のチャンクは "
       "8388608 バイトまでです"},
      {"the PNG file has 16 bits per channel; save it with 8 bits per channel",
       "PNG ファイルの色成分が 16 ビットです。8 ビットで保存してください"},
      {"damaged PNG file: a chunk's type (I?AT) is not four letters",
       "PNG ファイルが壊れています: チャンクの種類（I?AT）が 4 文字の英字ではありません"},
      {"damaged PNG file: it does not begin with its IHDR chunk",
       "PNG ファイルが壊れています: IHDR チャンクで始まっていません"},
      {"damaged PNG file: it has more than one PLTE chunk",
       "PNG ファイルが壊れています: PLTE チャンクが 2 つ以上あります"},
      {"damaged PNG file (invalid CRC)", "PNG ファイルが壊れています（invalid CRC）"},
      {"not a palette picture (PNG colour type 2)",
       "パレット形式の画像ではありません（PNG の色の種類 2）"},
      {"PNG palette pictures have 1, 2, 4 or 8 bits per pixel",
       "パレット形式の PNG は 1 ピクセル 1、2、4、8 ビットのいずれかです"},
      {"a PNG picture needs at least one pixel (this one is 0 x 4)",
       "PNG の画像には 1 ピクセル以上が必要です（この画像は 0 x 4）"},
      {"the picture's colours do not fit 4 bits per pixel",
       "画像の色が 1 ピクセル 4 ビットに収まりません"},
      {"cannot make the PNG file (invalid bit depth)",
       "PNG ファイルを作れません（invalid bit depth）"},
      // screen and render.
      {"a.png and the others", "a.png ほか"},
      {"a.png ほか -> a.fr, a.tiles, a.pal, a.map, b.map: 8 cells, 3 tiles, 1 palette, backdrop "
       "transparent",
       "a.png ほか -> a.fr, a.tiles, a.pal, a.map, b.map: 8 セル、3 タイル、1 パレット、"
       "背景色は透明"},
      {"a.png -> a.fr, a.tiles, a.pal, a.map: 4 cells, 2 tiles added to 5, 1 palette, backdrop "
       "transparent",
       "a.png -> a.fr, a.tiles, a.pal, a.map: 4 セル、5 タイルに 2 タイルを追加、1 パレット、"
       "背景色は透明"},
      {"a.png -> a.fr, a.tiles, a.pal, a.map: 4 cells, 2 tiles, 2 palettes, backdrop #FF0000",
       "a.png -> a.fr, a.tiles, a.pal, a.map: 4 セル、2 タイル、2 パレット、背景色 #FF0000"},
      {"picture 2 is 12 x 8 pixels; a screen is made of whole 8 x 8 cells: draw it 16 x 8 (or "
       "crop it to 8 x 8)",
       "画像 2 が 12 x 8 ピクセルです。画面は 8 x 8 のセル単位でできています。16 x 8 に広げるか、"
       "8 x 8 に切り詰めてください"},
      {"the picture is 4 x 30 pixels; a screen is made of whole 8 x 8 cells: draw it 8 x 32",
       "画像が 4 x 30 ピクセルです。画面は 8 x 8 のセル単位でできています。8 x 32 に広げてください"},
      {"no picture given", "画像が指定されていません"},
      {"partly transparent colour at pixel 3,1 (alpha 128); the WonderSwan shows a pixel or not",
       "ピクセル 3,1 の色が半透明です（アルファ値 128）。"
       "ワンダースワンのピクセルは見えるか見えないかのどちらかです"},
      {"partly transparent colour (alpha 128); the WonderSwan shows a pixel or not at pixel 3,1",
       "ピクセル 3,1 の色が半透明です（アルファ値 128）。"
       "ワンダースワンのピクセルは見えるか見えないかのどちらかです"},
      {"colour #FF0000 at pixel 1,0 is not grey; the mono target takes grey pictures",
       "ピクセル 1,0 の色 #FF0000 はグレーではありません。mono "
       "のターゲットにはグレーの画像だけを使えます"},
      {"palette index 9 beyond the colour table",
       "パレットのインデックス 9 が色テーブルの範囲を超えています"},
      {"the pictures use more than 256 colours; 16 palettes hold at most 241 (15 each and the "
       "backdrop)",
       "画像が 256 を超える色を使っています。16 個のパレットに入るのは最大 241 色（15 "
       "色ずつと背景色）です"},
      {"the pictures use more than 256 colours; 16 palettes hold at most 64",
       "画像が 256 を超える色を使っています。16 個のパレットに入るのは最大 64 色です"},
      {"600 tiles (100 of the tileset extended) from tile 10; the planar target holds 1024, so "
       "1014 from there",
       "タイル 10 から 600 タイル（うち 100 タイルは拡張したタイルセットのもの）があります。"
       "planar のターゲットに入るのは 1024 タイルなので、そこからは 1014 タイルまでです"},
      {"600 tiles (100 of the tileset extended); the mono target holds 512",
       "600 タイル（うち 100 タイルは拡張したタイルセットのもの）があります。mono "
       "のターゲットに入るのは 512 タイルまでです"},
      {"600 tiles from tile 10; the mono target holds 512, so 502 from there",
       "タイル 10 から 600 タイルがあります。mono のターゲットに入るのは 512 タイルなので、"
       "そこからは 502 タイルまでです"},
      {"600 tiles; the mono target holds 512",
       "600 タイルがあります。mono のターゲットに入るのは 512 タイルまでです"},
      {"the first palette must be 0 to 15", "最初のパレットは 0〜15 でなければなりません"},
      {"  picture 2 cell 3,4 (pixels 24,32): #FF0000 #00FF00 transparent",
       "  画像 2 のセル 3,4（ピクセル 24,32）: #FF0000 #00FF00 透明"},
      {"  picture 2 cell 3,4 (pixels 24,32): #FF0000 #00FF00",
       "  画像 2 のセル 3,4（ピクセル 24,32）: #FF0000 #00FF00"},
      {"  cell 3,4 (pixels 24,32): #FF0000 #00FF00 #0000FF #FFFFFF #000000 transparent",
       "  セル 3,4（ピクセル 24,32）: #FF0000 #00FF00 #0000FF #FFFFFF #000000 透明"},
      {"  shade 7: 1 cell, picture 2 cell 1,0 (pixels 8,0)",
       "  濃淡 7: 1 セル、画像 2 のセル 1,0（ピクセル 8,0）"},
      {"  shade 8: 3 cells, the first picture 2 cell 1,0 (pixels 8,0)",
       "  濃淡 8: 3 セル、最初は画像 2 のセル 1,0（ピクセル 8,0）"},
      {"palette 0: shade 0 shade 5 shade 10 shade 15", "パレット 0: 濃淡 0 濃淡 5 濃淡 10 濃淡 15"},
      {"palette 1: #000000 #FF0000 #00FF00 #0000FF", "パレット 1: #000000 #FF0000 #00FF00 #0000FF"},
      {"the map entry of cell 2,3 names palette 9; the palettes are 0 to 3",
       "セル 2,3 のマップのエントリがパレット 9 を指しています。パレットは 0〜3 です"},
      {"the map entry of cell 2,3 sets the bank bit, which the mono target has not",
       "セル 2,3 のマップのエントリがバンクのビットを立てていますが、mono "
       "のターゲットにバンクはありません"},
      {"the map is an odd number of bytes", "マップのバイト数が奇数です"},
      {"the map is 2050 bytes, not whole screens of 2048",
       "マップが 2050 バイトあり、2048 バイトの画面の整数倍ではありません"},
      {"the map's 3 screens are no rows of 2", "マップの 3 画面は 2 画面ずつの行に分けられません"},
      {"the map's 30 entries are no rows of 4",
       "マップの 30 エントリは 4 エントリずつの行に分けられません"},
      {"the picture would be 300 x 2 cells; at most 255 each way",
       "画像が 300 x 2 セルになります。縦横それぞれ最大 255 セルです"},
      {"the tiles are 100 bytes, not a whole number of 32-byte tiles of the planar target",
       "タイルが 100 バイトあり、planar のターゲットの 32 バイトのタイルの整数倍ではありません"},
      {"the tiles are 100 bytes, not whole tiles of 32",
       "タイルが 100 バイトあり、32 バイトのタイルの整数倍ではありません"},
      {"not an FR file of mode 4, the planar target's tiles",
       "planar のターゲットのタイルであるモード 4 の FR ファイルではありません"},
      {"an FR file of mode 1; the planar target's tiles are mode 4",
       "モード 1 の FR ファイルです。planar のターゲットのタイルはモード 4 です"},
      {"a mono palettes file is the 4 bytes of the shade table and 2 bytes a palette; this one "
       "is 5 bytes",
       "mono のパレットファイルは濃淡テーブルの 4 バイトと 1 パレット 2 バイトですが、"
       "このファイルは 5 バイトです"},
      {"a colour2 palettes file is 8 bytes a palette; this one is 9 bytes",
       "colour2 のパレットファイルは 1 パレット 8 バイトですが、このファイルは 9 バイトです"},
      {"the palettes file holds no palette", "パレットファイルにパレットがありません"},
      {"the palettes file holds 20 palettes from palette 0; there are 16",
       "パレットファイルにはパレット 0 から 20 個のパレットがありますが、パレットは 16 個までです"},
      // The listener: a remark's heading takes any sender's name as it is.
      {"[remark from FR 保存プラグイン]", "[FR 保存プラグイン からのコメント]"},
      {"[remark from a: unknown option or missing value: b]",
       "[a: unknown option or missing value: b からのコメント]"},
      {"[remark from ]", "[送り主のないコメント]"},
      {"  (the request was not ended by its empty line)",
       "  （要求が空行で終わっていませんでした）"},
      {"listen: cannot make a socket: Too many open files",
       "listen: ソケットを作れません: 開いているファイルが多すぎます"},
      {"listen: cannot listen on port 80: Permission denied",
       "listen: ポート 80 で待ち受けられません: アクセスが拒否されました"},
      {"listen: port 11000 is already taken (is a mascot running?)",
       "listen: ポート 11000 はすでに使われています（マスコットが動いていませんか?）"},
      {"listen: a connection sent 12 bytes that are not an SSTP request",
       "listen: SSTP の要求ではない 12 バイトが届きました"},
      {"listen: cannot write ready: it is not a regular file but a named pipe; nothing written",
       "listen: ready に書き込めません: 通常のファイルではなく名前付きパイプです。"
       "何も書き込みませんでした"},
      {"listen is not available on Windows", "listen は Windows では使えません"},
      // Nothing in the catalogue: as it came.
      {"a message of the future", "a message of the future"},
      {"cannot write x.fr: a reason of the future", "cannot write x.fr: a reason of the future"},
      {"listen: cannot make a socket: a reason of the future",
       "listen: cannot make a socket: a reason of the future"},
  };
  // The checks inside are EXPECTs, so a failing row does not stop the loop and one run reports
  // every row that is wrong. Rows do not depend on each other, and their order has no effect on
  // the result.
  for (const TextRow& row : rows) {
    // All rows share the same two check lines, so without the trace a failure would show two texts
    // but not which message was asked for. The trace lasts until the end of this pass of the loop.
    SCOPED_TRACE(row.english);
    // The comparison is exact, so punctuation and blanks count too: full-width brackets are not
    // equal to ASCII ones. Both occur in the expected texts; the "frconv 2.11 (...)" row keeps
    // ASCII brackets where most other rows have full-width ones. A translation that is only
    // respaced in the catalogue therefore fails here until its row follows.
    EXPECT_EQ(Localized(row.english, Language::Japanese), row.japanese);
    // English must come back unchanged, even for messages that have a Japanese pattern. This
    // includes the rows with Japanese inside the English, such as "a.png ほか -> a.fr, ..." and the
    // remark from "FR 保存プラグイン": a piece in another language must neither be altered nor change how
    // the message is treated.
    EXPECT_EQ(Localized(row.english, Language::English), row.english);
  }
}

// Each pattern's Japanese places only the pieces its English has, and every pattern is unique.
TEST(Texts, TheCatalogueIsWellFormed) {
  // Checks the table itself and needs no sample messages, so an entry without a row in the test
  // above is still covered. It proves only the form of the entries; whether a translation is found
  // and reads as intended is left to the rows.
  for (size_t i = 0; i < JAPANESE_TEXT_COUNT; ++i) {
    // Both members are read below as C strings ending in a null character; the scans rely on that
    // end to stop.
    const TextPair& pair = JAPANESE_TEXTS[i];
    // Names the entry by its English pattern in each failure below, including the one for
    // duplicates, where it is the earlier entry of the pair.
    SCOPED_TRACE(pair.english);
    // The number of places in the English pattern that stand for a piece. It starts again at 0 for
    // each entry and is the highest number the Japanese may refer to.
    int pieces = 0;
    // Finds each opening brace in turn; ++at steps past the brace just looked at, or strchr would
    // return the same one for ever. Three spellings count as a piece: {}, {*} and {#}. So "cannot
    // write {}: {*}" would give 2, while a brace followed by something else is plain text and adds
    // nothing. Looking ahead stays inside the string: at[2] is read only when at[1] is '*' or '#',
    // so the null character at the end is never passed.
    for (const char* at = pair.english; (at = std::strchr(at, '{')) != nullptr; ++at)
      if (at[1] == '}' || ((at[1] == '*' || at[1] == '#') && at[2] == '}')) ++pieces;
    // The same walk over the Japanese, which names its pieces by number instead of by position.
    // That is what lets a translation put them in another order, for example {2} before {1}, so
    // only the numbers are checked here and not their sequence.
    for (const char* at = pair.japanese; (at = std::strchr(at, '{')) != nullptr; ++at) {
      // A reference is one digit from 1 to 9 between braces, so a pattern can refer to nine pieces
      // at most. Other text after a brace is not taken for a reference. As above, at[2] is read
      // only after at[1] has proved to be a digit and so not the end of the string.
      if (at[1] >= '1' && at[1] <= '9' && at[2] == '}') {
        // Numbers count from 1, so the highest one allowed equals the number of pieces. With 2
        // pieces, {2} passes as 2 <= 2 and {3} fails, as there would be nothing to put there. The
        // check goes one way only: a translation that leaves a piece out, or uses one twice,
        // passes.
        EXPECT_LE(at[1] - '0', pieces);
      }
    }
    // Starting at i + 1 compares each pair once and never an entry with itself: three entries give
    // 0-1, 0-2 and 1-2. EXPECT_STRNE compares the characters and not the pointers, so equal
    // patterns are found wherever they are stored. Two equal patterns would fit the same messages
    // and leave it to the lookup which Japanese is said. Patterns that differ but fit a common
    // message are not found here; the rows above are the guard against those.
    for (size_t j = i + 1; j < JAPANESE_TEXT_COUNT; ++j)
      EXPECT_STRNE(pair.english, JAPANESE_TEXTS[j].english);
  }
}

}  // namespace
}  // namespace fr::tools
