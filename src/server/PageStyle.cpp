#include "server/PageStyle.h"

namespace {

// The skin's sky, panels, captions and numbers; its buttons' faces and rims.
const char* const Base = R"(:root{color-scheme:dark}
*{box-sizing:border-box}
body{margin:0;min-height:100vh;font-family:'DejaVu Sans',Verdana,system-ui,sans-serif;line-height:1.45;
color:#e6eefc;background:#0e1c36 linear-gradient(180deg,#1e3a66 0,#16305a 14rem,#0e1c36 40rem) no-repeat}
a{color:#9cc8ff}a:hover{color:#fff}
.site{max-width:78rem;margin:0 auto;padding:1.1rem 1rem .5rem;display:flex;flex-wrap:wrap;align-items:center;
gap:.2rem 1.2rem}
.site h1{margin:0;line-height:0}.site img{display:block;width:237px;max-width:100%;height:auto}
.tagline{margin:.4rem 0 0;color:#aac4eb;font-size:1.1rem;letter-spacing:.02em}
.strip{height:18px;margin:.3rem 0 0;background:url(BRICKS) repeat-x 0 0/180px 18px;opacity:.9}
nav.colours{max-width:78rem;margin:0 auto;padding:.8rem 1rem .2rem;display:flex;flex-wrap:wrap;gap:.4rem;
align-items:center}
nav.colours span{color:#aac4eb;margin-right:.2rem}
nav.colours a,nav.colours strong{display:inline-block;min-width:2.4rem;padding:.3rem .6rem;text-align:center;
border-radius:6px;border:1.5px solid #96b9eb;color:#fafaff;font-weight:bold;text-decoration:none;
background:linear-gradient(#4e80c8,#284e8c);box-shadow:inset 0 1px 0 rgba(255,255,255,.35),0 2px 0 rgba(0,0,0,.35)}
nav.colours a:hover{background:linear-gradient(#6494d8,#305a9c)}
nav.colours strong{border-color:#ffe080;color:#ffe080;background:linear-gradient(#1a3a70,#284e8c);
box-shadow:inset 0 2px 3px rgba(0,0,0,.45)}
main{max-width:78rem;margin:0 auto;padding:1rem}
.panel,.card{background:#1b3157;border:1.5px solid #46689c;border-radius:10px;padding:1rem 1.2rem;
box-shadow:0 4px 0 rgba(0,0,0,.3);margin:0 0 1.2rem;min-width:0}
h2{font-size:1.35rem;margin:0 0 .6rem;overflow-wrap:anywhere}
.kicker{margin:0;color:#aac4eb;font-size:.85rem;text-transform:uppercase;letter-spacing:.08em}
.bricks{display:block;height:18px;margin:0 0 .7rem;background:url(BRICKS) no-repeat 0 0/180px 18px}
.b3{width:54px}.b4{width:72px}.b5{width:90px}.b6{width:108px}.b7{width:126px}.b8{width:144px}.b9{width:162px}
.b10{width:180px}
table{border-collapse:collapse;width:100%}
th{padding:.35rem .6rem;text-align:left;font-size:.78rem;text-transform:uppercase;letter-spacing:.06em;
color:#aac4eb;border-bottom:1.5px solid #46689c}
td{padding:.45rem .6rem;border-bottom:1px solid rgba(170,196,235,.14);vertical-align:top}
tbody tr:nth-child(even){background:rgba(255,255,255,.035)}
.num{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
td.rank,td.colours{color:#aac4eb}td.score{color:#ffe080;font-weight:bold}
td.date{white-space:nowrap;color:#c8d6ee}
td.name,td.org{overflow-wrap:anywhere}
td.name a{color:#f4f8ff;font-weight:bold;text-decoration:none}td.name a:hover{text-decoration:underline}
.note{color:#aac4eb}
nav.pages{display:flex;flex-wrap:wrap;gap:.6rem;margin:1rem 0 0}
nav.pages a{padding:.35rem .8rem;border-radius:6px;border:1.5px solid #96b9eb;color:#fafaff;text-decoration:none;
background:linear-gradient(#4e80c8,#284e8c)}
.tops{display:grid;grid-template-columns:repeat(auto-fill,minmax(16.5rem,1fr));gap:1rem;margin:0 0 1.2rem;
align-items:start}
.card{margin:0;padding:.8rem .8rem}.card h2{font-size:1.15rem;margin:0 0 .4rem}
.card h2 a{color:#fafaff;text-decoration:none}
.top{table-layout:fixed}.top th,.top td{padding:.3rem .35rem}.top th{font-size:.7rem;letter-spacing:.04em}
.top th:first-child{width:3rem}.top th:last-child{width:4.2rem}
.more{margin:.6rem 0 0;font-size:.9rem}
footer{max-width:78rem;margin:0 auto;padding:0 1rem 2rem;color:#aac4eb;font-size:.9rem;text-align:center}
)";

// On a phone each row of games is a small card: the rank, the name and the
// score, then the colours, the date and the level, then the organisation.
const char* const Phone = R"(@media (max-width:40rem){
.site{padding:.8rem .7rem .3rem}.site img{width:190px}.tagline{font-size:1rem}
nav.colours{padding:.5rem .7rem 0;gap:.25rem}nav.colours span{flex-basis:100%;font-size:.9rem}
nav.colours a,nav.colours strong{min-width:1.85rem;padding:.25rem .3rem}
main{padding:.7rem}.panel{padding:.7rem .6rem}
.games thead{display:none}.games,.games tbody{display:block}
.games tr{display:grid;grid-template-columns:2.4rem 1fr auto;grid-template-areas:'rank name score'
'rank colours colours' 'rank date level' 'rank org org';column-gap:.6rem;padding:.55rem .3rem;
border-bottom:1px solid rgba(170,196,235,.14)}
.games td{display:block;padding:0;border:0;text-align:left}
.games td.rank{grid-area:rank;font-weight:bold}.games td.name{grid-area:name}.games td.score{grid-area:score}
.games td.colours{grid-area:colours;font-size:.85rem}.games td.colours::after{content:' colours'}
.games td.date{grid-area:date;font-size:.85rem}
.games td.level{grid-area:level;font-size:.85rem;color:#c8d6ee}.games td.level::before{content:'level '}
.games td.org{grid-area:org;font-size:.9rem}
}
)";

void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value)
{
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

}

std::string Stylesheet(std::string_view bricksAddress)
{
    std::string css = std::string(Base) + Phone;
    ReplaceAll(css, "BRICKS", bricksAddress);
    return css;
}
