/*
 * Builds the main window's control rectangles in twips. designRects holds one fixed table of
 * design places, and schermLayout copies it, then moves or resizes the controls that follow the
 * window's outer size. The steps run top down. A reserve for the task bar fixes the footer, and
 * the footer's top fixes one shortening S that every tall element shares. The right edge fixes the
 * file and export panels, whose left edge in turn bounds the project list. Each numbered step
 * reads rectangles that earlier steps already set, so their order matters.
 */
#include "ui/hoofdscherm_layout.h"

#include <algorithm>
#include <cmath>

namespace kavelora {

const ControlRects& designRects() {
    // A function-local static: it is built once on the first call and returned by reference, so
    // each schermLayout call copies the same table.
    static const ControlRects rects = {
        // Photo information panel.
        {"Shape1", {0, 0, 5535, 11535}},
        {"Label7", {480, 240, 4335, 495}},
        {"bestnaaml", {240, 1080, 4935, 375}},
        {"Image1", {960, 1680, 3495, 2535}},
        {"datcorl", {240, 4230, 4935, 375}},
        {"lfabrikant", {240, 4680, 1455, 375}},
        {"fabricantl", {1800, 4680, 2895, 375}},
        {"lmodel", {240, 5160, 1455, 375}},
        {"modell", {1800, 5160, 2895, 375}},
        {"llengtebreedte", {240, 5640, 1455, 375}},
        {"sizel", {1800, 5640, 2895, 375}},
        {"lorgineel", {240, 6120, 1455, 375}},
        {"datorgl", {1800, 6120, 2895, 375}},
        {"ldigitaal", {240, 6600, 1455, 375}},
        {"datdigl", {1800, 6600, 2895, 375}},
        {"lomschrijving", {240, 7080, 1455, 375}},
        {"omschrijvingl", {1800, 7080, 2895, 1215}},
        {"editdatorg", {4800, 6120, 400, 400}},
        {"editdatdig", {4800, 6600, 400, 400}},
        {"editomschr", {4800, 7080, 400, 400}},
        {"savefotobutton", {600, 8760, 3975, 615}},
        {"Command1", {4200, 360, 855, 735}},
        // Project list.
        {"sortlijst", {5760, 360, 7095, 7710}},
        {"Datumsort", {5760, 8520, 2415, 495}},
        {"ZetSetmasker", {8520, 8520, 2415, 495}},
        {"selectall", {5760, 9240, 2415, 495}},
        {"setselect", {5760, 9960, 2415, 495}},
        {"alignsets", {8520, 9960, 2415, 495}},
        {"deselect", {5760, 10680, 2415, 495}},
        {"omhoog", {12960, 480, 495, 495}},
        {"deletefoto", {12960, 1200, 495, 495}},
        {"omlaag", {12960, 1920, 495, 495}},
        // File panel.
        {"Shape2", {13560, 0, 5895, 8175}},
        {"Label8", {14040, 240, 4935, 495}},
        {"FolderBrowser1", {14040, 1080, 4935, 375}},
        {"File1", {14040, 1680, 4935, 4575}},
        {"Toevoegen", {14040, 6600, 2415, 615}},
        {"allesselecteren", {16680, 6600, 2295, 615}},
        {"setselectie", {14040, 7440, 2415, 315}},
        // Export panel.
        {"Shape3", {13560, 8400, 5895, 3135}},
        {"Label9", {14040, 8640, 4935, 495}},
        {"lBestnexport", {13800, 9360, 1815, 375}},
        {"tNaamexport", {15840, 9360, 2775, 375}},
        {"lSetloc", {13800, 9960, 1815, 375}},
        {"FolderBrowser2", {15840, 9960, 2895, 375}},
        {"bExport", {15000, 10560, 2775, 495}},
        // Footer.
        {"bodeml", {0, 11520, 19455, 375}},
    };
    return rects;
}

ControlRects schermLayout(const SchermInput& in) {
    // Every key used below exists in this table, so operator[] only ever finds an entry and never
    // adds an empty rectangle.
    ControlRects r = designRects();
    const int W = in.outerWidth;
    const int H = in.outerHeight;

    // 1. Task bar reserve.
    const int R = static_cast<int>(std::lround(in.taskBarPixels * in.twipsPerPixel)) + 400;

    // 2. Footer.
    TwipRect& footer = r["bodeml"];
    footer.left = 0;
    // R is the task bar's height converted to twips plus a fixed 400. With 40 pixels at 15 twips
    // per pixel R is 1000, and an outer height of 11000 puts the footer's top at 11000 - 375 -
    // 1000 = 9625.
    footer.top = H - footer.height - R;
    footer.width = W;

    // 3. Common shortening of the tall elements.
    const int S = std::clamp(DesignPanelHeight - footer.top, 0, MaxShortening);

    // 4. Panel rectangles.
    r["Shape1"].height = DesignPanelHeight - S;
    TwipRect& shape2 = r["Shape2"];
    shape2.height = 8175 - S;
    // The file panel stays anchored to the right edge at its design width. Its left edge X is the
    // origin for every control of the file and export panels.
    shape2.left = W - shape2.width;
    const int X = shape2.left;

    // 5. File panel.
    TwipRect& file1 = r["File1"];
    TwipRect& toevoegen = r["Toevoegen"];
    r["FolderBrowser1"].left = X + 480;
    file1.left = X + 480;
    // The file list loses S like the panels do. The buttons below it follow its new bottom with
    // 200-twip gaps, so their tops move up with it.
    file1.height = 4575 - S;
    r["setselectie"].left = X + 480;
    toevoegen.left = X + 480;
    toevoegen.top = file1.top + file1.height + 200;
    r["Label8"].left = X + 480;
    r["allesselecteren"].left = X + 3120;
    r["allesselecteren"].top = toevoegen.top;
    r["setselectie"].top = toevoegen.top + toevoegen.height + 200;

    // 6. Export panel.
    TwipRect& shape3 = r["Shape3"];
    // The export panel moves up by S, which keeps its design gap of 225 twips under the file
    // panel, whose height is now 8175 - S.
    shape3.top = 8400 - S;
    shape3.left = X;
    const int Y = shape3.top;
    r["Label9"].left = X + 480;
    r["Label9"].top = Y + 240;
    r["lBestnexport"].left = X + 240;
    r["lBestnexport"].top = Y + 960;
    r["lSetloc"].left = X + 240;
    r["lSetloc"].top = Y + 1560;
    r["tNaamexport"].left = X + 2280;
    r["tNaamexport"].top = r["lBestnexport"].top;
    r["FolderBrowser2"].left = X + 2280;
    r["FolderBrowser2"].top = r["lSetloc"].top;
    TwipRect& bexport = r["bExport"];
    // nearbyint rounds halves to the even number in the default rounding mode.
    bexport.left = X + static_cast<int>(std::nearbyint((shape3.width - bexport.width) / 2.0));
    bexport.top = Y + 2160;

    // 7. Project list.
    const int upLeft = X - 585;
    // The list's up, delete and down buttons share one column 585 twips left of the file panel.
    r["omhoog"].left = upLeft;
    r["omlaag"].left = upLeft;
    r["deletefoto"].left = upLeft;
    TwipRect& list = r["sortlijst"];
    // The list reaches from its design left to 200 twips short of that column. With X at 13560
    // that is 12975 - 5760 - 200 = 7015, and max keeps the width at least 1 on a window too narrow
    // for the list.
    list.width = std::max(1, upLeft - list.left - 200);
    list.height = 7710 - S;

    // 8. Buttons under the list.
    TwipRect& datumsort = r["Datumsort"];
    // The buttons under the list stack from its new bottom with 200-twip gaps. ZetSetmasker and
    // alignsets share the rows of Datumsort and setselect.
    datumsort.top = list.top + list.height + 200;
    r["ZetSetmasker"].top = datumsort.top;
    r["selectall"].top = datumsort.top + datumsort.height + 200;
    r["setselect"].top = r["selectall"].top + r["selectall"].height + 200;
    r["alignsets"].top = r["setselect"].top;
    r["deselect"].top = r["setselect"].top + r["setselect"].height + 200;
    return r;
}

}  // namespace kavelora
