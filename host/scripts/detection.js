/*
 * The identity page of a new interview loads this file. It tells the server about the browser and sends the form at
 * once; without it, the page's refresh sends the form a second later without these fields.
 */
(function () {
    'use strict';

    var set = function (id, value) {
        var field = document.getElementById(id);
        if (field)
            field.value = value;
    };

    // Name and value pairs, as the server reads a resolution: "screen-width:1280,screen-height:1024".
    var pairs = function (values) {
        return Object.keys(values).map(function (name) {
            return name + ':' + values[name];
        }).join(',');
    };

    set('identity', navigator.userAgent || 'unknown');
    set('resolution', pairs({'screen-width': screen.width, 'screen-height': screen.height}));
    set('capabilities', pairs({
        'javascript': 1,
        'cookies': navigator.cookieEnabled ? 1 : 0,
        'touch': 'ontouchstart' in window ? 1 : 0,
        'window-width': window.innerWidth,
        'window-height': window.innerHeight,
        'pixel-ratio': window.devicePixelRatio || 1,
        'language': navigator.language || ''
    }));

    var form = document.forms[0];
    if (form)
        form.submit();
})();
