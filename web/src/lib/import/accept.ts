// What the file choosers offer: media types and extensions, as a file input takes them.

export const audioAccept = 'audio/*,.wav,.wave,.aif,.aiff,.mp3,.m4a,.aac,.flac,.ogg,.caf';
export const imageAccept = 'image/*,.png,.jpg,.jpeg,.webp,.gif,.bmp';
export const tableAccept = `.wt,${audioAccept}`;
export const importAccept = `${tableAccept},${imageAccept}`;
