#!/usr/bin/env python3
"""Writes resources/languages.tsv from the locale data of the installed ICU.

Each row holds a Windows locale id, the English name, the three-letter abbreviation and the culture tag.
"""

import ctypes
import ctypes.util
import pathlib

# Surveys and interview links name languages by these codes, which ICU does not know. Any other locale gets its
# two-letter language code and the first letter of its country. The first two letters choose a language, so the
# three-letter ISO codes cannot serve.
ABBREVIATIONS = dict(pair.split(":") for pair in """
    af-ZA:AFK am-ET:AMH ar-AE:ARU ar-BH:ARH ar-DZ:ARG ar-EG:ARE ar-IQ:ARI ar-JO:ARJ ar-KW:ARK ar-LB:ARB ar-LY:ARL
    ar-MA:ARM ar-OM:ARO ar-QA:ARQ ar-SA:ARA ar-SY:ARS ar-TN:ART ar-YE:ARY az-AZ:AZE be-BY:BEL bg-BG:BGR bn-BD:BNB
    bn-IN:BNG bs-BA:BSB ca-ES:CAT cs-CZ:CSY cy-GB:CYM da-DK:DAN de-AT:DEA de-CH:DES de-DE:DEU de-LI:DEC de-LU:DEL
    el-GR:ELL en-029:ENB en-AU:ENA en-BZ:ENL en-CA:ENC en-GB:ENG en-IE:ENI en-IN:ENN en-JM:ENJ en-MY:ENM en-NZ:ENZ
    en-PH:ENP en-SG:ENE en-TT:ENT en-US:ENU en-ZA:ENS en-ZW:ENW es-419:ESJ es-AR:ESS es-BO:ESB es-CL:ESL es-CO:ESO
    es-CR:ESC es-CU:ESK es-DO:ESD es-EC:ESF es-ES:ESP es-GT:ESG es-HN:ESH es-MX:ESM es-NI:ESI es-PA:ESA es-PE:ESR
    es-PR:ESU es-PY:ESZ es-SV:ESE es-US:EST es-UY:ESY es-VE:ESV et-EE:ETI eu-ES:EUQ fa-IR:FAR fi-FI:FIN fil-PH:FPO
    fo-FO:FOS fr-BE:FRB fr-CA:FRC fr-CH:FRS fr-FR:FRA fr-LU:FRL fr-MC:FRM ga-IE:IRE gl-ES:GLC gu-IN:GUJ he-IL:HEB
    hi-IN:HIN hr-BA:HRB hr-HR:HRV hu-HU:HUN hy-AM:HYE id-ID:IND is-IS:ISL it-CH:ITS it-IT:ITA ja-JP:JPN ka-GE:KAT
    kk-KZ:KKZ km-KH:KHM kn-IN:KDI ko-KR:KOR ky-KG:KYR lb-LU:LBX lo-LA:LAO lt-LT:LTH lv-LV:LVI mk-MK:MKI ml-IN:MYM
    mn-MN:MON mr-IN:MAR ms-BN:MSB ms-MY:MSL mt-MT:MLT nb-NO:NOR ne-NP:NEP nl-BE:NLB nl-NL:NLD nn-NO:NON no-NO:NOR
    pa-IN:PAN pl-PL:PLK pt-BR:PTB pt-PT:PTG ro-RO:ROM ru-RU:RUS sa-IN:SAN si-LK:SIN sk-SK:SKY sl-SI:SLV sq-AL:SQI
    sr-RS:SRM sv-FI:SVF sv-SE:SVE sw-KE:SWK ta-IN:TAM te-IN:TEL th-TH:THA tr-TR:TRK tt-RU:TTT uk-UA:UKR ur-PK:URD
    uz-UZ:UZB vi-VN:VIT xh-ZA:XHO zh-CN:CHS zh-HK:ZHH zh-MO:ZHM zh-SG:ZHI zh-TW:CHT zu-ZA:ZUL
""".split())

# Ids that Windows tells apart from another id of the same culture, most of them by their script.
ABBREVIATIONS_BY_ID = {
    0x0C0A: "ESN",
    0x042C: "AZE", 0x082C: "AZC",
    0x0443: "UZB", 0x0843: "UZC",
    0x141A: "BSB", 0x201A: "BSC",
    0x081A: "SRL", 0x0C1A: "SRB", 0x181A: "SRS", 0x1C1A: "SRN",
    0x241A: "SRM", 0x281A: "SRO", 0x2C1A: "SRP", 0x301A: "SRQ",
}

# Languages to which Windows gives no locale id of their own, or another one than ICU does.
LOCALES_BY_ID = {0x0414: "nb_NO", 0x041A: "hr_HR", 0x081A: "sr_Latn_CS"}


class Icu:
    def __init__(self):
        name = ctypes.util.find_library("icuuc")
        self.library = ctypes.CDLL(name)
        self.suffix = "_" + name.split(".so.")[1].split(".")[0]

    def call(self, function, *arguments):
        return getattr(self.library, function + self.suffix)(*arguments)

    def text(self, function, *arguments, encoding="ascii"):
        """Calls a function that fills a buffer; gives an empty text when it fails."""
        buffer = ctypes.create_string_buffer(512)
        status = ctypes.c_int(0)
        encoded = [a.encode() if isinstance(a, str) else a for a in arguments]
        length = self.call(function, *encoded, buffer, 256, ctypes.byref(status))
        if status.value > 0:
            return ""
        return buffer.raw[:length * len("a".encode(encoding))].decode(encoding)


def rows(icu):
    for lcid in range(1, 0x8000):
        locale = LOCALES_BY_ID.get(lcid) or icu.text("uloc_getLocaleForLCID", lcid)
        # For an id that it does not know, ICU answers with the bare language.
        if not locale or (lcid > 0x3FF and locale == icu.text("uloc_getLocaleForLCID", lcid & 0x3FF)):
            continue
        locale = locale.split("@")[0]
        language = icu.text("uloc_getLanguage", locale)
        country = icu.text("uloc_getCountry", icu.text("uloc_addLikelySubtags", locale))
        if not country or locale in ("root", "en_US_POSIX"):
            continue
        tag = f"{language}-{country}"
        made_up = (language[:2] + (country[0] if country.isalpha() else "X")).upper()
        abbreviation = ABBREVIATIONS_BY_ID.get(lcid) or ABBREVIATIONS.get(tag, made_up)
        yield lcid, icu.text("uloc_getDisplayName", locale, "en", encoding="utf-16-le"), abbreviation, tag


def main():
    table = pathlib.Path(__file__).resolve().parent.parent / "resources" / "languages.tsv"
    table.write_text("".join("\t".join(map(str, row)) + "\n" for row in rows(Icu())), encoding="utf-8")


if __name__ == "__main__":
    main()
