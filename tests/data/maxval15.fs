FirstName: 
LastName: 
E-mail: 
Telephone: 
Company: 
Address1: 
Address2: 
CityStateZip: 
Date: 
PicData: 3 1 4
Image: 3 1 4

1230
